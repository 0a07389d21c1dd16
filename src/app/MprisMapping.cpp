/*
 * Converts between the player's state and MPRIS D-Bus values. Play state and repeat mode become
 * status strings, and a loop status maps back to a repeat mode. Repeat changes become toggle
 * commands, and list indexes become track object paths. A song's tags become a metadata map, seeks
 * become clamped targets, and file URIs become local byte paths. The functions keep no state;
 * TrackTextOf picks the tag set and genre that MetadataFor publishes.
 */
#include "app/MprisMapping.h"

#include <QDBusObjectPath>
#include <QFile>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cstdlib>

#include "dialogs/GenreList.h"
#include "mp3/CMp3Info.h"
#include "playback/PlaybackController.h"
#include "songlist/SongText.h"
#include "ui/CommandIds.h"

namespace {

// Tag bytes pass through DisplayText before they become a QString.
QString U(const std::string& s) { return QString::fromStdString(DisplayText(s)); }

// The leading number of a track text such as "3/12"; 0 when there is none.
int LeadingNumber(const std::string& text) {
    // atoi stops at the first non-digit, so "3/12" gives 3. Text without a leading number gives 0,
    // and a negative number also becomes 0.
    const int n = std::atoi(text.c_str());
    return n > 0 ? n : 0;
}

// "(13)Pop" → "Pop"; "(13)" → the genre list's name for code 13; other text as it is.
std::string GenreName(const std::string& v2Genre, uint8_t v1Genre, const GenreList& genres) {
    // Returns the display of the first code that begins with "(number)", walking only as far as
    // both lists reach. The closing parenthesis keeps "(13)" from matching "(130)"; no match gives
    // an empty name.
    auto nameOfNumber = [&genres](int number) -> std::string {
        const std::string prefix = "(" + std::to_string(number) + ")";
        for (size_t i = 0; i < genres.codes.size() && i < genres.displays.size(); ++i)
            if (genres.codes[i].rfind(prefix, 0) == 0) return genres.displays[i];
        return {};
    };
    if (!v2Genre.empty()) {
        if (v2Genre[0] == '(') {
            const size_t close = v2Genre.find(')');
            if (close != std::string::npos) {
                // For "(13)Pop", close is 3 and the text after it, "Pop", is returned. For "(13)"
                // alone, atoi reads 13 from the character after "(". An unknown code or a missing
                // ")" returns the text unchanged.
                if (close + 1 < v2Genre.size()) return v2Genre.substr(close + 1);
                const std::string name = nameOfNumber(std::atoi(v2Genre.c_str() + 1));
                if (!name.empty()) return name;
            }
        }
        return v2Genre;
    }
    // Used only without a v2 genre. A v1 byte at or above kV1GenreReset, also passed when there is
    // no v1 tag, yields no genre.
    if (v1Genre < CMp3Info::kV1GenreReset) return nameOfNumber(v1Genre);
    return {};
}

}  // namespace

QString PlaybackStatusFor(uint8_t playState) {
    switch (playState) {
    case PlaybackController::kPlaying: return QStringLiteral("Playing");
    case PlaybackController::kPaused: return QStringLiteral("Paused");
    default: return QStringLiteral("Stopped");
    }
}

QString LoopStatusFor(uint8_t repeatMode) {
    switch (repeatMode) {
    case PlaybackController::kRepeatOne: return QStringLiteral("Track");
    case PlaybackController::kRepeatAll: return QStringLiteral("Playlist");
    default: return QStringLiteral("None");
    }
}

std::optional<uint8_t> RepeatModeFor(const QString& loopStatus) {
    if (loopStatus == QLatin1String("None")) return PlaybackController::kRepeatOff;
    if (loopStatus == QLatin1String("Track")) return PlaybackController::kRepeatOne;
    if (loopStatus == QLatin1String("Playlist")) return PlaybackController::kRepeatAll;
    return std::nullopt;
}

std::vector<int> RepeatCommandsFor(uint8_t from, uint8_t to) {
    if (from == to) return {};
    // Each toggle sets its own mode from any other mode and turns it off from itself.
    if (to == PlaybackController::kRepeatOne) return {cmd::kRepeatOne};
    if (to == PlaybackController::kRepeatAll) return {cmd::kRepeatAll};
    // Turning repeat off toggles the mode that is on: from RepeatOne it sends kRepeatOne, and from
    // any other mode it sends kRepeatAll.
    return {from == PlaybackController::kRepeatOne ? cmd::kRepeatOne : cmd::kRepeatAll};
}

QString TrackIdFor(int32_t index) {
    // A negative index means no current track and gets the kMprisNoTrack path.
    if (index < 0) return QString::fromLatin1(kMprisNoTrack);
    return QStringLiteral("/org/mpris/MediaPlayer2/redoz3uduruv/track/%1").arg(index);
}

TrackText TrackTextOf(const CMp3Info& info, const GenreList& genres) {
    TrackText t;
    // The v2 text counts only when one of its text fields is non-empty; the genre is not among
    // them. The v1 set is used only when v2 is not. With neither, the fields stay empty.
    const bool v2 = info.hasV2 && (!info.v2Title.empty() || !info.v2Artist.empty() || !info.v2Album.empty() ||
                                   !info.v2Comment.empty() || !info.v2Track.empty() || !info.v2Year.empty());
    const bool v1 = !v2 && info.hasV1 && (!info.v1Title.empty() || !info.v1Artist.empty() ||
                                          !info.v1Album.empty() || !info.v1Comment.empty() || info.v1Track != 0);
    if (v2) {
        t = {info.v2Title, info.v2Artist, info.v2Album, info.v2Comment, {}, LeadingNumber(info.v2Track)};
    } else if (v1) {
        t = {info.v1Title, info.v1Artist, info.v1Album, info.v1Comment, {}, info.v1Track};
    }
    // The genre comes from both tag sets whichever set gave the other fields.
    t.genre = GenreName(info.v2Genre, info.hasV1 ? info.v1Genre : CMp3Info::kV1GenreReset, genres);
    // With no title, the file name is shown instead.
    if (t.title.empty()) t.title = FileNameOf(info.path);
    return t;
}

QVariantMap MetadataFor(const CMp3Info& info, int32_t index, const GenreList& genres) {
    QVariantMap m;
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(TrackIdFor(index))));
    // Without a current track, only the trackid entry is sent.
    if (index < 0 || info.path.empty()) return m;
    const TrackText t = TrackTextOf(info, genres);
    // Seconds become microseconds in 64 bits: 240 s gives 240000000.
    m.insert(QStringLiteral("mpris:length"), static_cast<qlonglong>(info.lengthSeconds) * 1000000);
    m.insert(QStringLiteral("xesam:title"), U(t.title));
    if (!t.artist.empty()) m.insert(QStringLiteral("xesam:artist"), QStringList{U(t.artist)});
    if (!t.album.empty()) m.insert(QStringLiteral("xesam:album"), U(t.album));
    if (!t.genre.empty()) m.insert(QStringLiteral("xesam:genre"), QStringList{U(t.genre)});
    if (!t.comment.empty()) m.insert(QStringLiteral("xesam:comment"), QStringList{U(t.comment)});
    if (t.trackNumber > 0) m.insert(QStringLiteral("xesam:trackNumber"), t.trackNumber);
    // The path's bytes are decoded with the local file-name encoding, then written as a fully
    // percent-encoded file URL.
    m.insert(QStringLiteral("xesam:url"),
             QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(info.path))).toString(QUrl::FullyEncoded));
    return m;
}

std::optional<int64_t> SeekTargetUs(int64_t positionUs, int64_t offsetUs, int64_t lengthUs) {
    // With position 10 s and offset -15 s, the target clamps to 0. A target past the length gives
    // nullopt; a target exactly at the length is kept.
    const int64_t target = std::max<int64_t>(positionUs + offsetUs, 0);
    if (target > lengthUs) return std::nullopt;
    return target;
}

std::optional<std::string> LocalPathOfUri(const QString& uri) {
    const QUrl url(uri);
    // Only local-file URLs ending in .mp3 or .m3u in any case pass. The path is turned back into
    // file-name bytes by encodeName.
    if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
    const QString path = url.toLocalFile();
    const QString lower = path.toLower();
    if (!lower.endsWith(QLatin1String(".mp3")) && !lower.endsWith(QLatin1String(".m3u")))
        return std::nullopt;
    return QFile::encodeName(path).toStdString();
}
