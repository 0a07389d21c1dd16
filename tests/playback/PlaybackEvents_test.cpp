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
    const auto a = c.events().Subscribe([&](const PlaybackEvent& e) { first.push_back(e.kind); });
    const auto b = c.events().Subscribe([&](const PlaybackEvent& e) { second.push_back(e.kind); });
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
    PlaybackEvents::Subscription self, kept, later, added;
    // The first listener removes itself and the one after it, and adds one, while the event
    // is delivered. Resetting its own subscription destroys nothing it still runs on.
    self = events.Subscribe([&](const PlaybackEvent&) {
        calls.push_back("self");
        self.Reset();
        later.Reset();
        added = events.Subscribe([&](const PlaybackEvent&) { calls.push_back("added"); });
    });
    kept = events.Subscribe([&](const PlaybackEvent&) { calls.push_back("kept"); });
    later = events.Subscribe([&](const PlaybackEvent&) { calls.push_back("later"); });

    events.Emit(PlaybackEvent{Kind::Tick});
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "kept"}));
    calls.clear();
    events.Emit(PlaybackEvent{Kind::Tick});
    EXPECT_EQ(calls, (std::vector<std::string>{"kept", "added"}));
    self.Reset();  // already gone: ignored
    EXPECT_EQ(events.listenerCount(), 2u);
}

// A listener that subscribes many others from inside a delivery makes the list grow (and
// its storage move) while the delivery still walks it: the ones present at the start are
// each called once, in order, and the new ones only from the next event.
TEST(PlaybackEventsTest, ListenersAddedDuringDeliveryWaitForTheNextEvent) {
    PlaybackEvents events;
    std::vector<std::string> calls;
    std::vector<PlaybackEvents::Subscription> added;
    const auto first = events.Subscribe([&](const PlaybackEvent&) {
        calls.push_back("first");
        if (added.empty())
            for (int i = 0; i < 64; ++i)
                added.push_back(events.Subscribe([&](const PlaybackEvent&) { calls.push_back("added"); }));
    });
    const auto second = events.Subscribe([&](const PlaybackEvent&) { calls.push_back("second"); });
    events.Emit(PlaybackEvent{Kind::Tick});
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    events.Emit(PlaybackEvent{Kind::Tick});
    EXPECT_EQ(calls.size(), 2u + 64u);
    EXPECT_EQ(events.listenerCount(), 2u + 64u);
}

TEST(PlaybackEventsTest, SubscriptionUnsubscribesWhenDestroyedAndMovesWithItsOwner) {
    PlaybackEvents events;
    int calls = 0;
    {
        PlaybackEvents::Subscription outer;
        {
            auto inner = events.Subscribe([&](const PlaybackEvent&) { ++calls; });
            outer = std::move(inner);
        }
        events.Emit(PlaybackEvent{Kind::Tick});
        EXPECT_EQ(calls, 1) << "the moved-from subscription unsubscribed nothing";
        EXPECT_TRUE(outer.IsActive());
    }
    events.Emit(PlaybackEvent{Kind::Tick});
    EXPECT_EQ(calls, 1) << "destroyed, so unsubscribed";
    EXPECT_EQ(events.listenerCount(), 0u);

    // Assigning over a live subscription ends the one it held.
    auto held = events.Subscribe([&](const PlaybackEvent&) { calls += 10; });
    held = events.Subscribe([&](const PlaybackEvent&) { calls += 100; });
    events.Emit(PlaybackEvent{Kind::Tick});
    EXPECT_EQ(calls, 101);
}

TEST(PlaybackEventsTest, SubscriptionMayOutliveTheEvents) {
    PlaybackEvents::Subscription subscription;
    {
        PlaybackEvents events;
        subscription = events.Subscribe([](const PlaybackEvent&) {});
        EXPECT_TRUE(subscription.IsActive());
    }
    EXPECT_FALSE(subscription.IsActive());
    subscription.Reset();  // nothing left to leave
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
