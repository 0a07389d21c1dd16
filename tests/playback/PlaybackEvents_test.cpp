// The controller's events and the listener list they go through.

#include <functional>
#include <string>
#include <vector>

#include "ControllerFixture.h"
#include "playback/PlaybackEvents.h"

namespace {

using Kind = PlaybackEvent::Kind;

TEST_F(ControllerTest, EveryListenerReceivesEveryEvent) {
    std::vector<Kind> first, second;
    c.events().Subscribe([&](const PlaybackEvent& e) { first.push_back(e.kind); });
    c.events().Subscribe([&](const PlaybackEvent& e) { second.push_back(e.kind); });
    Load(3);
    c.AfterAdd(0);
    c.PauseToggle();
    EXPECT_EQ(first, (std::vector<Kind>{Kind::SongStarted, Kind::StateChanged, Kind::ListChanged,
                                        Kind::StateChanged}));
    EXPECT_EQ(second, first);
}

TEST(PlaybackEventsTest, ListenersRemovedDuringDeliveryAreSafe) {
    PlaybackEvents events;
    std::vector<std::string> calls;
    PlaybackEvents::Token self = 0, later = 0;
    // The first listener removes itself and the one after it while the event is delivered.
    self = events.Subscribe([&](const PlaybackEvent&) {
        calls.push_back("self");
        events.Unsubscribe(self);
        events.Unsubscribe(later);
        events.Subscribe([&](const PlaybackEvent&) { calls.push_back("added"); });
    });
    events.Subscribe([&](const PlaybackEvent&) { calls.push_back("kept"); });
    later = events.Subscribe([&](const PlaybackEvent&) { calls.push_back("later"); });

    events.Emit(PlaybackEvent{Kind::Tick});
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "kept"}));
    calls.clear();
    events.Emit(PlaybackEvent{Kind::Tick});
    EXPECT_EQ(calls, (std::vector<std::string>{"kept", "added"}));
    events.Unsubscribe(self);  // already gone: ignored
    events.Unsubscribe(12345);
    EXPECT_EQ(events.listenerCount(), 2u);
}

// What each operation announces, starting from song 1 of 3 playing.
TEST_F(ControllerTest, OperationsAnnounceWhatChanged) {
    struct Case {
        const char* name;
        std::function<void()> operation;
        std::vector<Kind> expected;
        std::function<void(const RecordingView&)> check;
    };
    const std::vector<Case> cases = {
        {"pause", [&] { c.PauseToggle(); }, {Kind::StateChanged}, [](auto& v) { EXPECT_EQ(v.lastTitleState, 2); }},
        {"stop", [&] { c.StopPlayback(); }, {Kind::StateChanged}, [](auto& v) { EXPECT_EQ(v.lastTitleState, 0); }},
        {"seek", [&] { c.SeekTo(30); }, {Kind::PositionChanged}, nullptr},
        {"next", [&] { c.failedTries = 0; c.NextSong(); }, {Kind::SongStarted, Kind::StateChanged}, nullptr},
        {"repeat", [&] { c.CycleRepeat(); }, {Kind::RepeatChanged}, nullptr},
        {"shuffle", [&] { c.ToggleShuffle(); }, {Kind::ShuffleChanged}, nullptr},
        {"delete all", [&] { c.DeleteAll(); }, {Kind::ListChanged},
         [](auto& v) { EXPECT_EQ(v.listResets, 1); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.DeleteAll();
        Load(3);
        OpenIn(1, 1);
        RecordingView watch;
        watch.Listen(c.events());
        k.operation();
        EXPECT_EQ(watch.kinds, k.expected);
        if (k.check) k.check(watch);
    }
}

TEST_F(ControllerTest, WrappingPastTheLastSongIsAnnouncedBeforeTheFirstStarts) {
    Load(3);
    OpenIn(2, 1);
    c.repeatMode = PlaybackController::kRepeatAll;
    view.kinds.clear();
    c.failedTries = 0;
    c.NextSong();
    ASSERT_FALSE(view.kinds.empty());
    EXPECT_EQ(view.kinds.front(), Kind::WrappedToStart);
    EXPECT_EQ(list.currentIndex, 0);
}

}  // namespace
