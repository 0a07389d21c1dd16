#pragma once
// A scripted engine, a recording view and a steppable timer for the controller tests.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "mp3/CMp3Info.h"
#include "playback/PlaybackController.h"
#include "playback/PlaybackEngine.h"
#include "songlist/MessageSink.h"
#include "songlist/SongList.h"

// Answers every call with the scripted result and remembers what it was asked.
class FakeEngine : public PlaybackEngine {
public:
    std::set<std::string> unopenable;  // paths whose Open fails
    bool stopOk = true, pauseOk = true, resumeOk = true, playOk = true;
    std::optional<int32_t> position = 0;
    EndOfFile ended = EndOfFile::NotReached;

    std::string openPath;                 // empty when nothing is open
    std::vector<std::string> opened;      // every path Open was asked for
    std::vector<uint64_t> playFrom;       // every PlayFrom position

    bool Init() override { return true; }
    std::optional<int32_t> GetPositionSeconds() override { return position; }
    EndOfFile HasEnded() override { return ended; }
    bool Open(const std::string& path) override {
        opened.push_back(path);
        if (unopenable.count(path)) return false;
        openPath = path;
        ended = EndOfFile::NotReached;
        return true;
    }
    void Close() override { openPath.clear(); }
    bool PlayFrom(uint64_t positionMs) override {
        playFrom.push_back(positionMs);
        return playOk;
    }
    bool Stop() override { return stopOk; }
    bool Pause() override { return pauseOk; }
    bool Resume() override { return resumeOk; }
};

// Counts the controller's events as the two windows would act on them.
class RecordingView {
public:
    int refreshPlayer = 0, refreshList = 0, scrollSteps = 0, listResets = 0, showCurrent = 0;
    int lastTitleState = -1;
    std::vector<PlaybackEvent::Kind> kinds;  // every event, in order

    RecordingView() = default;
    RecordingView(const RecordingView&) = delete;
    RecordingView& operator=(const RecordingView&) = delete;
    void Listen(PlaybackEvents& events) {
        subscription_ = events.Subscribe([this](const PlaybackEvent& e) { Record(e); });
    }

private:
    PlaybackEvents::Subscription subscription_;

    void Record(const PlaybackEvent& e) {
        using Kind = PlaybackEvent::Kind;
        kinds.push_back(e.kind);
        switch (e.kind) {
        case Kind::StateChanged: lastTitleState = e.state; ++refreshPlayer; break;
        case Kind::SongStarted: ++showCurrent; break;
        case Kind::Tick: ++scrollSteps; break;
        case Kind::PositionChanged:
        case Kind::RepeatChanged:
        case Kind::ShuffleChanged: ++refreshPlayer; break;
        case Kind::ListChanged:
            if (e.list == ListChange::Reordered) break;
            ++refreshList;
            if (e.list == ListChange::Cleared) {
                ++listResets;
                ++refreshPlayer;
            }
            break;
        case Kind::WrappedToStart: break;
        }
    }
};

class FakeTimer : public PlaybackTimer {
public:
    bool running = false;
    int starts = 0;
    void Start(int periodMs) override {
        EXPECT_EQ(periodMs, 200);
        running = true;
        ++starts;
    }
    void Stop() override { running = false; }
};

// Draws taken in turn from a fixed sequence (repeated when it runs out).
inline PlaybackController::RandomSource Draws(std::vector<int> values) {
    auto state = std::make_shared<std::pair<std::vector<int>, size_t>>(std::move(values), 0);
    return [state] {
        auto& [v, i] = *state;
        const int value = v[i % v.size()];
        ++i;
        return value;
    };
}

class ControllerTest : public ::testing::Test {
protected:
    RecordingMessageSink sink;
    SongList list{sink};
    CMp3Info current;
    PlaybackController c{list, current, sink};
    FakeEngine* engine = nullptr;
    RecordingView view;
    FakeTimer timer;
    uint8_t genreSeenByAnalysis = 0;  // v1Genre of the record when analysis began

    void SetUp() override {
        auto owned = std::make_unique<FakeEngine>();
        engine = owned.get();
        c.SetEngine(std::move(owned));
        view.Listen(c.events());
        c.SetTimer(&timer);
        // Songs are 200 s long; a path containing "320info" starts with an "Info" frame.
        c.SetAnalyzer([this](CMp3Info& info, const std::string& path, TagReadLevel level) {
            EXPECT_EQ(level, TagReadLevel::Full);
            genreSeenByAnalysis = info.v1Genre;
            info.lengthSeconds = 200;
            info.fileSize = 200 * 1024;
            info.infoFrame320 = path.find("320info") != std::string::npos ? 1 : 0;
            return AnalyzeResult::Ok;
        });
    }

    static std::string PathOf(int i) { return "/music/song" + std::to_string(i) + ".mp3"; }

    // Appends songs count .. count + n - 1 as a load would.
    void Load(int n) {
        const int first = list.songCount();
        for (int i = first; i < first + n; ++i) {
            CMp3Info r;
            r.path = PathOf(i);
            r.lengthSeconds = 200;
            r.fileSize = 200 * 1024;
            r.v2Title = "title" + std::to_string(i);
            r.v2Artist = "artist";
            r.hasV2 = 1;
            list.AppendSong(r);
        }
    }

    void Unopenable(std::initializer_list<int> indexes) {
        for (int i : indexes) engine->unopenable.insert(PathOf(i));
    }

    // Opens song `index` and leaves it in `state` (0 stopped, 1 playing, 2 paused).
    void OpenIn(int index, uint8_t state) {
        ASSERT_EQ(c.PlayIndex(index), 0);
        if (state == 0) c.StopPlayback();
        if (state == 2) c.PauseToggle();
        ASSERT_EQ(c.playState, state);
        sink.messages.clear();
    }

    // The boxes shown, by the notice each reports.
    std::vector<NoticeId> Messages() const {
        std::vector<NoticeId> ids;
        for (const auto& m : sink.messages) ids.push_back(m.notice ? m.notice->id : NoticeId{});
        return ids;
    }
};
