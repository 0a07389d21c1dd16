#include "playback/PlaybackEvents.h"

#include <algorithm>
#include <utility>

namespace {

struct Slot {
    uint64_t id;
    PlaybackEvents::Listener listener;
    bool subscribed = true;
};

}  // namespace

// Emit walks the entries by index and delivers only to those present when it began, so a
// listener added meanwhile waits for the next event. A removal during delivery only clears
// the slot's flag; the entry leaves the vector once the outermost delivery is over, so
// the indexes of a delivery in progress stay valid. Each listener is called through a
// shared pointer held for the call, which keeps its function alive even if the listener
// removes itself from inside it.
struct PlaybackEvents::Registry {
    std::vector<std::shared_ptr<Slot>> entries;
    uint64_t nextId = 1;
    int deliveries = 0;  // Emit calls in progress (a listener may emit again)
    bool removedDuringDelivery = false;

    void Remove(uint64_t id) {
        auto it = std::find_if(entries.begin(), entries.end(),
                               [id](const std::shared_ptr<Slot>& slot) { return slot->id == id; });
        if (it == entries.end() || !(*it)->subscribed) return;
        (*it)->subscribed = false;
        if (deliveries > 0)
            removedDuringDelivery = true;
        else
            entries.erase(it);
    }
    void DropRemoved() {
        std::erase_if(entries, [](const std::shared_ptr<Slot>& slot) { return !slot->subscribed; });
        removedDuringDelivery = false;
    }
};

PlaybackEvents::PlaybackEvents() : registry_(std::make_shared<Registry>()) {}
PlaybackEvents::~PlaybackEvents() = default;

PlaybackEvents::Subscription PlaybackEvents::Subscribe(Listener listener) {
    const uint64_t id = registry_->nextId++;
    registry_->entries.push_back(std::make_shared<Slot>(Slot{id, std::move(listener)}));
    return Subscription(registry_, id);
}

void PlaybackEvents::Emit(const PlaybackEvent& event) const {
    // Held for the whole delivery: a listener may destroy this PlaybackEvents.
    const std::shared_ptr<Registry> registry = registry_;
    ++registry->deliveries;
    const size_t present = registry->entries.size();
    for (size_t i = 0; i < present; ++i) {
        const std::shared_ptr<Slot> slot = registry->entries[i];
        if (slot->subscribed) slot->listener(event);
    }
    if (--registry->deliveries == 0 && registry->removedDuringDelivery) registry->DropRemoved();
}

size_t PlaybackEvents::listenerCount() const {
    return static_cast<size_t>(std::count_if(registry_->entries.begin(), registry_->entries.end(),
                                             [](const std::shared_ptr<Slot>& slot) { return slot->subscribed; }));
}

PlaybackEvents::Subscription::Subscription(Subscription&& other) noexcept
    : registry_(std::move(other.registry_)), id_(std::exchange(other.id_, 0)) {}

PlaybackEvents::Subscription& PlaybackEvents::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        Reset();
        registry_ = std::move(other.registry_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

PlaybackEvents::Subscription::~Subscription() { Reset(); }

void PlaybackEvents::Subscription::Reset() {
    if (const std::shared_ptr<Registry> registry = registry_.lock()) registry->Remove(id_);
    registry_.reset();
    id_ = 0;
}

bool PlaybackEvents::Subscription::IsActive() const { return id_ != 0 && !registry_.expired(); }
