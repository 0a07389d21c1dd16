#include "playback/PlaybackEvents.h"

#include <algorithm>

PlaybackEvents::Token PlaybackEvents::Subscribe(Listener listener) {
    const Token token = nextToken_++;
    entries_.push_back({token, std::make_shared<Slot>(Slot{std::move(listener)})});
    return token;
}

void PlaybackEvents::Unsubscribe(Token token) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [token](const Entry& e) { return e.token == token; });
    if (it == entries_.end()) return;
    // A delivery in progress holds its own copy of the entry list: the flag tells it to skip
    // this listener, and its shared pointer keeps the function alive should the listener be
    // removing itself from inside its own call.
    it->slot->subscribed = false;
    entries_.erase(it);
}

void PlaybackEvents::Emit(const PlaybackEvent& event) const {
    const std::vector<Entry> snapshot = entries_;
    for (const Entry& e : snapshot) {
        if (e.slot->subscribed) e.slot->listener(event);
    }
}
