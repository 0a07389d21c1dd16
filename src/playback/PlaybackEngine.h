#pragma once
// The abstract playback engine. The controller owns exactly one and drives it; an
// engine knows nothing of the song list, the play state or the windows. The base class
// is the engine of a player without one: every operation fails.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// What HasEnded can tell about the open file.
enum class EndOfFile : uint8_t {
    NotReached,  // playing, paused or stopped before its end
    Reached,     // the file has played to its end
    Unknown,     // the engine cannot tell (nothing open, or the media stack failed)
};

class PlaybackEngine {
public:
    virtual ~PlaybackEngine() = default;
    // False when the engine cannot be used (its media stack is missing).
    virtual bool Init() { return false; }
    virtual void Free() {}
    // Elapsed whole seconds of the open file; nothing when the engine cannot tell.
    virtual std::optional<int32_t> GetPositionSeconds() { return std::nullopt; }
    virtual EndOfFile HasEnded() { return EndOfFile::Unknown; }
    // Each returns whether it succeeded.
    virtual bool Open(const std::string& path) { (void)path; return false; }
    virtual void Close() {}
    virtual bool PlayFrom(uint64_t positionMs) { (void)positionMs; return false; }
    virtual bool Stop() { return false; }
    virtual bool Pause() { return false; }
    virtual bool Resume() { return false; }
};

// The stored engine setting, shown as "MCI", "DirectShow", "VBMP3" in the settings
// dialog; any other value is the playbin engine.
enum class EngineKind : uint8_t { Playbin = 0, Decodebin = 1, Mpg123 = 2 };
