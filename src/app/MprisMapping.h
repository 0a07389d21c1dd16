#pragma once
// Translations between the player's state and the desktop media-player interface
// (org.mpris.MediaPlayer2.Player): status and loop names, the commands that reach a
// loop mode, track ids, metadata and seek targets. Plain functions, so that tests call
// them without a bus.

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CMp3Info;
struct GenreList;

inline constexpr const char* kMprisServiceName = "org.mpris.MediaPlayer2.redoz3uduruv";
inline constexpr const char* kMprisObjectPath = "/org/mpris/MediaPlayer2";
inline constexpr const char* kMprisNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// "Playing", "Paused" or "Stopped" (no song counts as stopped).
QString PlaybackStatusFor(uint8_t playState);
// "None", "Track" or "Playlist" for the repeat modes off, one song, whole list.
QString LoopStatusFor(uint8_t repeatMode);
// The repeat mode of a loop status name; nothing for an unknown name.
std::optional<uint8_t> RepeatModeFor(const QString& loopStatus);
// The commands ("一曲" and "全曲" toggles) that take the repeat mode from `from` to `to`.
std::vector<int> RepeatCommandsFor(uint8_t from, uint8_t to);

// Object path naming song `index` of the list; the no-track path for -1.
QString TrackIdFor(int32_t index);

// The tag texts of a song as the list reads them: the ID3v2 fields when the tag has any of
// them, else the ID3v1 fields, else only the file name as title.
struct TrackText {
    std::string title, artist, album, comment, genre;
    int trackNumber = 0;  // 0: none
};
TrackText TrackTextOf(const CMp3Info& info, const GenreList& genres);

// Metadata of the open song (`index` in the list, -1 for none: an empty map but the
// no-track id).
QVariantMap MetadataFor(const CMp3Info& info, int32_t index, const GenreList& genres);

// Where a relative seek lands, in microseconds: clamped at 0 below; nothing when it passes
// the end of the song (the player then goes on to the next song).
std::optional<int64_t> SeekTargetUs(int64_t positionUs, int64_t offsetUs, int64_t lengthUs);

// file:// URIs that name a local MP3 or M3U file, as local paths (raw bytes); others give
// nothing.
std::optional<std::string> LocalPathOfUri(const QString& uri);
