#include "playback/CreateEngine.h"

#include "playback/DirectShowEngine.h"
#include "playback/MciEngine.h"
#include "playback/Vbmp3Engine.h"
#include "platform/media/GstSupport.h"

std::unique_ptr<PlaybackEngine> CreateEngine(uint8_t dll) {
    switch (static_cast<EngineKind>(dll)) {
    case EngineKind::DirectShow: return std::make_unique<DirectShowEngine>();
    case EngineKind::Vbmp3: return std::make_unique<Vbmp3Engine>();
    case EngineKind::Mci: break;
    }
    return std::make_unique<MciEngine>();
}

void PrepareEngine(uint8_t dll) {
    // libmpg123 has nothing worth doing ahead.
    if (static_cast<EngineKind>(dll) != EngineKind::Vbmp3) media::WarmUpStack();
}
