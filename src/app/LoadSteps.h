#pragma once
// LoadSteps: song loading that never holds the windows and the hand-off for long. The song
// list analyses its files through Analyze (SongList::SetAnalyzer); each file is analysed
// on a worker thread, and the event loop runs while the worker reads a slow file (a cold
// disk, a huge tag) and, between files, at least every kFilesPerStep files or kStepTime.
// Every turn shows the list as far as it has been filled.
//
// The loading itself stays where it was, on the user-interface thread and in its order:
// the list's rules (the song limit, the duplicate rule, the order of the songs, the boxes
// and the start of playback after loading) are those of a load in one go. While the loop
// turns inside a load, user input waits until the load is over (it is not lost), and
// Yielding() tells the application to hold back what would change the list meanwhile (a
// hand-off is queued and loaded after the load, as if the load had held the thread).

#include <QEventLoop>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "mp3/CMp3Info.h"

class QAbstractEventDispatcher;

class LoadSteps {
public:
    static constexpr int kFilesPerStep = 32;
    static constexpr std::chrono::milliseconds kStepTime{50};

    // `showProgress` draws the list as it is now (called on the turns of a load).
    explicit LoadSteps(std::function<void()> showProgress);
    ~LoadSteps();
    LoadSteps(const LoadSteps&) = delete;
    LoadSteps& operator=(const LoadSteps&) = delete;

    // The song list's analyzer: AnalyzeFile with the legacy preference, on the worker.
    AnalyzeResult Analyze(CMp3Info& record, const std::string& path, TagReadLevel level);

    // True while the event loop turns inside a load.
    bool Yielding() const { return yielding_ > 0; }
    // When it returns true (the program is closing) the files still to come are not
    // analysed: they fail at once, so the load ends quickly.
    std::function<bool()> cancelled;

private:
    struct Job {
        CMp3Info* record = nullptr;
        const std::string* path = nullptr;
        TagReadLevel level = TagReadLevel::Basic;
        uint64_t batch = 0;  // the loading thread's analysis batch, 0 none
        QAbstractEventDispatcher* wake = nullptr;
        AnalyzeResult result = AnalyzeResult::OpenFailed;
        bool done = false;
    };
    void Work(std::stop_token stop);
    void Turn(QEventLoop::ProcessEventsFlags flags);

    std::function<void()> showProgress_;
    int yielding_ = 0;
    int filesSinceTurn_ = 0;
    std::chrono::steady_clock::time_point lastTurn_ = std::chrono::steady_clock::now();

    std::mutex mutex_;
    std::condition_variable_any changed_;
    Job* job_ = nullptr;  // the job the worker is to run or runs
    std::jthread worker_;
};
