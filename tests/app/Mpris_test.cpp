// The media-player service's translations and its rule that bus calls act only later,
// from the event loop. The service on a real session bus is driven by
// tests/scripts/app_mpris.sh.

#include "app/MprisMapping.h"
#include "app/MprisService.h"

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

#include "dialogs/GenreList.h"
#include "mp3/CMp3Info.h"
#include "playback/PlaybackController.h"
#include "songlist/MessageSink.h"
#include "songlist/SongList.h"
#include "ui/CommandIds.h"

namespace {

using PC = PlaybackController;

// For each of the three start modes and each of the three LoopStatus names, RepeatCommandsFor must
// give toggle commands that reach the requested mode.
TEST(MprisMappingTest, LoopStatusSetFromOutsideReachesEveryRepeatMode) {
    // Run the toggles the way the player's commands do and check where they end.
    auto apply = [](uint8_t mode, int id) -> uint8_t {
        // Simulates the player's toggles: the repeat-one command switches between one and off, and
        // any other id switches between all and off. From kRepeatOne to "Playlist" a single
        // repeat-all command gives all, because the mode is not all; from kRepeatAll to "None" the
        // same command gives off.
        if (id == cmd::kRepeatOne) return mode == PC::kRepeatOne ? PC::kRepeatOff : PC::kRepeatOne;
        return mode == PC::kRepeatAll ? PC::kRepeatOff : PC::kRepeatAll;
    };
    for (uint8_t from : {PC::kRepeatOff, PC::kRepeatOne, PC::kRepeatAll}) {
        for (const char* name : {"None", "Track", "Playlist"}) {
            const std::optional<uint8_t> to = RepeatModeFor(QString::fromLatin1(name));
            ASSERT_TRUE(to);
            uint8_t mode = from;
            const std::vector<int> ids = RepeatCommandsFor(from, *to);
            for (int id : ids) mode = apply(mode, id);
            EXPECT_EQ(mode, *to) << "from " << int(from) << " to " << name;
            // At most one command is ever needed for any pair, and LoopStatusFor must give back
            // the name that was asked for.
            EXPECT_LE(ids.size(), 1u);
            EXPECT_EQ(LoopStatusFor(mode), QString::fromLatin1(name));
        }
    }
    // Names are case-sensitive, so "track" maps to no mode.
    EXPECT_FALSE(RepeatModeFor(QStringLiteral("track")));
    EXPECT_EQ(PlaybackStatusFor(PC::kNoSong), QStringLiteral("Stopped"));
    EXPECT_EQ(PlaybackStatusFor(PC::kPaused), QStringLiteral("Paused"));
}

TEST(MprisMappingTest, MetadataTakesTheTagTheListReads) {
    GenreList genres;
    // displays and codes are parallel: "(10)" in a v2 tag resolves to "New Age", and v1 genre 13
    // resolves to "Pop".
    genres.displays = {"", "Pop", "New Age"};
    genres.codes = {"", "(13)Pop", "(10)New Age"};
    struct Case {
        const char* name;
        CMp3Info info;
        TrackText expected;
    };
    CMp3Info v2;
    v2.path = "/m/01.mp3";
    v2.hasV2 = v2.hasV1 = 1;
    v2.v2Title = "朝の音階";
    v2.v2Artist = "レドズ楽団";
    // The track "3/12" yields track number 3, the part before the slash.
    v2.v2Track = "3/12";
    v2.v2Genre = "(10)";
    v2.v1Title = "asa";
    CMp3Info v1;
    v1.path = "/m/02.mp3";
    v1.hasV1 = 1;
    v1.v1Title = "yuugure";
    v1.v1Track = 2;
    v1.v1Genre = 13;
    // The v2 tag has a genre code but no text field, so the expected title, genre and track come
    // out as in the v1-only case.
    CMp3Info emptyV2 = v1;  // a v2 tag without any text field: the v1 fields count
    emptyV2.hasV2 = 1;
    emptyV2.v2Genre = "(13)Pop";
    // With no tag the title falls back to the file's name from the path, and the track number is
    // 0.
    CMp3Info bare;
    bare.path = "/m/星空.mp3";
    const std::vector<Case> cases = {
        {"v2 over v1", v2, {"朝の音階", "レドズ楽団", "", "", "New Age", 3}},
        {"v1 alone", v1, {"yuugure", "", "", "", "Pop", 2}},
        {"empty v2", emptyV2, {"yuugure", "", "", "", "Pop", 2}},
        {"no tag: file name", bare, {"星空.mp3", "", "", "", "", 0}},
    };
    // Only title, artist, genre and track number are compared.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const TrackText t = TrackTextOf(k.info, genres);
        EXPECT_EQ(t.title, k.expected.title);
        EXPECT_EQ(t.artist, k.expected.artist);
        EXPECT_EQ(t.genre, k.expected.genre);
        EXPECT_EQ(t.trackNumber, k.expected.trackNumber);
    }

    // mpris:length is in microseconds: 6 s gives 6000000.
    v2.lengthSeconds = 6;
    // The list index becomes the last element of the track id path, here 4.
    const QVariantMap m = MetadataFor(v2, 4, genres);
    EXPECT_EQ(m.value("mpris:trackid").value<QDBusObjectPath>().path(),
              QStringLiteral("/org/mpris/MediaPlayer2/redoz3uduruv/track/4"));
    EXPECT_EQ(m.value("mpris:length").toLongLong(), 6000000);
    EXPECT_EQ(m.value("xesam:artist").toStringList(), QStringList{QStringLiteral("レドズ楽団")});
    EXPECT_EQ(m.value("xesam:url").toString(), QStringLiteral("file:///m/01.mp3"));
    // An index of −1 yields a map holding only the trackid, set to kMprisNoTrack.
    const QVariantMap none = MetadataFor(v2, -1, genres);
    EXPECT_EQ(none.size(), 1);
    EXPECT_EQ(none.value("mpris:trackid").value<QDBusObjectPath>().path(), QString::fromLatin1(kMprisNoTrack));
}

TEST(MprisMappingTest, SeeksAndUris) {
    // The arguments are current position, offset and length in microseconds: 3 s − 5 s clamps to
    // 0, and 3 s + 2 s gives 5 s.
    EXPECT_EQ(SeekTargetUs(3000000, -5000000, 6000000), 0);        // before the start: the start
    EXPECT_EQ(SeekTargetUs(3000000, 2000000, 6000000), 5000000);
    EXPECT_EQ(SeekTargetUs(3000000, 3000000, 6000000), 6000000);   // the very end is a position
    EXPECT_FALSE(SeekTargetUs(3000000, 3000001, 6000000));         // past it: next song
    // The URI is percent-decoded to UTF-8, and the extension test ignores case. A .m3u is
    // accepted; other extensions, non-file schemes and bare paths are rejected.
    EXPECT_EQ(LocalPathOfUri("file:///m/%E6%98%9F.MP3"), std::optional<std::string>("/m/星.MP3"));
    EXPECT_EQ(LocalPathOfUri("file:///m/list.m3u"), std::optional<std::string>("/m/list.m3u"));
    EXPECT_FALSE(LocalPathOfUri("file:///m/cover.jpg"));
    EXPECT_FALSE(LocalPathOfUri("http://example.com/a.mp3"));
    EXPECT_FALSE(LocalPathOfUri("/m/a.mp3"));  // a path is not a URI
}

// Answer first, act later: a command may open a message box, which must not run inside
// the bus's callback.
TEST(MprisServiceTest, BusCallsActOnlyFromTheEventLoop) {
    RecordingMessageSink sink;
    SongList list{sink};
    CMp3Info current;
    PlaybackController controller{list, current, sink};
    std::vector<int> routed;
    MprisActions actions;
    // route only records each command id, so the test sees what would be run and in what order.
    actions.route = [&](int id) { routed.push_back(id); };
    MprisService service(controller, actions, GenreList{});
    // The player adaptor is a child object of the service and is found by its type.
    auto* player = service.findChild<MprisPlayerAdaptor*>();
    ASSERT_NE(player, nullptr);

    // Each bus call returns without routing anything, so `routed` is still empty.
    player->Next();
    player->PlayPause();
    player->setLoopStatus(QStringLiteral("Playlist"));
    player->setShuffle(true);
    EXPECT_TRUE(routed.empty());
    // Turning the event loop runs the deferred actions in call order. With repeat off at the
    // start, "Playlist" becomes the single kRepeatAll command.
    QCoreApplication::processEvents();
    EXPECT_EQ(routed, (std::vector<int>{cmd::kNextSong, cmd::kPlay, cmd::kRepeatAll, cmd::kShuffle}));
}

}  // namespace
