#pragma once
// LoadSteps: song loading that never holds the windows and the hand-off for long. The song
// list analyses its files through Analyze (SongList::SetAnalyzer). Between files the event
// loop turns every kFilesPerStep files and after kStepTime, and the list window shows the
// list as far as it has been filled (at most every kStepTime). A file is analysed where
// the load runs, as it always was, unless it may take long: a file over kLargeFileBytes
// (a huge tag), and every file of a load once one took kSlowFile (a cold or remote disk),
// is analysed on a worker thread while the event loop turns.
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
    static constexpr uint64_t kLargeFileBytes = 32 << 20;
    static constexpr std::chrono::milliseconds kSlowFile{20};

    // `showProgress` draws the list as it is now (called on the turns of a load).
    explicit LoadSteps(std::function<void()> showProgress);
    ~LoadSteps();
    LoadSteps(const LoadSteps&) = delete;
    LoadSteps& operator=(const LoadSteps&) = delete;

    // The song list's analyzer: AnalyzeFile with the legacy preference.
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
    void Turn();
    AnalyzeResult AnalyzeOnWorker(CMp3Info& record, const std::string& path, TagReadLevel level);

    std::function<void()> showProgress_;
    int yielding_ = 0;
    int filesSinceTurn_ = 0;
    std::chrono::steady_clock::time_point lastTurn_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastShown_ = lastTurn_;
    std::chrono::steady_clock::time_point lastFile_ = lastTurn_;  // when the last analysis ended
    bool slowLoad_ = false;  // a file of this load took kSlowFile: the rest go to the worker
    bool waiting_ = false;   // the loading thread waits in its event loop (guarded by mutex_)

    std::mutex mutex_;
    std::condition_variable_any changed_;
    Job* job_ = nullptr;  // the job the worker is to run or runs
    std::jthread worker_;
};
