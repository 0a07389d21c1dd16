#pragma once
// The abstract playback engine. The controller owns exactly one and drives it; an
// engine knows nothing of the song list, the play state or the windows.
// Byte results: 0 success, any other value failure (the base answers 99).

#include <cstdint>
#include <memory>
#include <string>

class PlaybackEngine {
public:
    static constexpr uint8_t kNotImplemented = 99;

    virtual ~PlaybackEngine() = default;
    virtual uint8_t Init() { return kNotImplemented; }
    virtual void Free() {}
    // Elapsed whole seconds of the open file, -1 on failure.
    virtual int32_t GetPositionSeconds() { return -1; }
    // 1 the file has played to its end, 0 not ended, 2 cannot tell.
    virtual uint8_t HasEnded() { return kNotImplemented; }
    virtual uint8_t Open(const std::string& path) { (void)path; return kNotImplemented; }
    virtual void Close() {}
    virtual uint8_t PlayFrom(uint64_t positionMs) { (void)positionMs; return kNotImplemented; }
    virtual uint8_t Stop() { return kNotImplemented; }
    virtual uint8_t Pause() { return kNotImplemented; }
    virtual uint8_t Resume() { return kNotImplemented; }
};

// Setting "dll", shown as "MCI", "DirectShow", "VBMP3" in the settings dialog; any other
// value is the playbin engine.
enum class EngineKind : uint8_t { Playbin = 0, Decodebin = 1, Mpg123 = 2 };
