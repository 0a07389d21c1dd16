#pragma once
// What the playback core announces, and the list of those who listen. The core says what
// happened (a song started, the state changed, the list was emptied); each listener decides
// what that means for it: the player window redraws, the list window scrolls, the desktop
// media service sends its property changes.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

enum class ListChange : uint8_t {
    Added,      // songs were appended (a load or a drop finished)
    Removed,    // one song left the list
    Reordered,  // the same songs in another order (sort, move, drag)
    Cleared,    // the list is empty and the player is back to "no song"
    Reloaded,   // every file was read again; unreadable ones left the list
};

struct PlaybackEvent {
    enum class Kind : uint8_t {
        StateChanged,     // `state` is the new PlaybackController::PlayState
        SongStarted,      // the current song starts from its beginning
        PositionChanged,  // positionSeconds changed: by a seek (`seeked`) or while playing
        Tick,             // one tick of the playback timer while a song plays on
        ListChanged,      // `list` says how
        WrappedToStart,   // advancing went past the last song back to the first
        RepeatChanged,
        ShuffleChanged,
    };
    Kind kind;
    uint8_t state = 0;
    bool seeked = false;
    ListChange list = ListChange::Added;
};

// Listeners in subscription order. A listener may subscribe or unsubscribe any listener,
// itself included, while an event is being delivered: one removed during delivery gets no
// further events (not even the rest of the current one), one added during delivery gets
// the next event.
//
// Subscribe returns the listener's Subscription: it unsubscribes when it is destroyed, so a
// listener holds it as a member and never unsubscribes by hand. It may outlive the
// PlaybackEvents it came from; destroying it then does nothing.
class PlaybackEvents {
    struct Registry;

public:
    using Listener = std::function<void(const PlaybackEvent&)>;

    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription();

        // Unsubscribes now; the subscription is empty afterwards.
        void Reset();
        bool IsActive() const;

    private:
        friend class PlaybackEvents;
        Subscription(std::weak_ptr<Registry> registry, uint64_t id) : registry_(std::move(registry)), id_(id) {}

        std::weak_ptr<Registry> registry_;
        uint64_t id_ = 0;
    };

    PlaybackEvents();
    ~PlaybackEvents();
    PlaybackEvents(const PlaybackEvents&) = delete;
    PlaybackEvents& operator=(const PlaybackEvents&) = delete;

    [[nodiscard]] Subscription Subscribe(Listener listener);
    void Emit(const PlaybackEvent& event) const;
    size_t listenerCount() const;

private:
    std::shared_ptr<Registry> registry_;
};
