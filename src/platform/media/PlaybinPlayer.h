#pragma once
// One file played over a GStreamer playbin with the output REDOZ3UDURUV_AUDIO chooses:
// the media layer of the playbin engine. Positions are in milliseconds. The player
// reports its mode as "playing", "paused" or "stopped"; it is stopped when just opened,
// after Stop, and once the file has played to its end (or the stream failed).

#include <cstdint>
#include <memory>
#include <string>

namespace media {

class PipelineDriver;

class PlaybinPlayer {
public:
    enum class Mode { Stopped, Playing, Paused };
    enum class OpenError { None, StackMissing, FileNotFound, CannotPlay };

    PlaybinPlayer();
    ~PlaybinPlayer();
    PlaybinPlayer(const PlaybinPlayer&) = delete;
    PlaybinPlayer& operator=(const PlaybinPlayer&) = delete;

    // Opens a file (UTF-8 path) and prerolls it, so that a file without decodable audio
    // fails here and leaves nothing open. Fails while another file is open.
    OpenError Open(const std::string& path);
    void Close();
    bool IsOpen() const { return driver_ != nullptr; }

    // Plays from where the file stands. With a position: moves there first; a position
    // past the file's length is refused.
    bool Play();
    bool PlayFrom(uint64_t positionMs);
    // Pause holds a playing file, Resume continues a paused one; in any other mode both
    // succeed without doing anything.
    bool Pause();
    bool Resume();
    // Halts playback where it is; PlayFrom starts it again anywhere.
    bool Stop();

    Mode CurrentMode();
    // Where playback stands: the last position the stream told, its length once it has
    // played to its end.
    uint64_t PositionMs();
    bool LengthMs(uint64_t& lengthMs);

private:
    // Folds a finished or failed stream into the mode.
    void Poll();

    std::unique_ptr<PipelineDriver> driver_;
    Mode mode_ = Mode::Stopped;
    uint64_t lastPositionMs_ = 0;
};

}  // namespace media
