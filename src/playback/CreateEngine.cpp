/*
 * Maps the stored engine setting to an engine object, and warms up the media stack for the engines
 * that need it.
 */
#include "playback/CreateEngine.h"

#include "playback/DecodebinEngine.h"
#include "playback/PlaybinEngine.h"
#include "playback/Mpg123Engine.h"
#include "platform/media/GstSupport.h"

std::unique_ptr<PlaybackEngine> CreateEngine(uint8_t setting) {
    // Any byte may be cast to EngineKind; values without a case leave the switch and get the
    // playbin engine, as Playbin does.
    switch (static_cast<EngineKind>(setting)) {
    case EngineKind::Decodebin: return std::make_unique<DecodebinEngine>();
    case EngineKind::Mpg123: return std::make_unique<Mpg123Engine>();
    case EngineKind::Playbin: break;
    }
    return std::make_unique<PlaybinEngine>();
}

void PrepareEngine(uint8_t setting) {
    // libmpg123 has nothing worth doing ahead.
    if (static_cast<EngineKind>(setting) != EngineKind::Mpg123) media::WarmUpStack();
}
