/*
 * Exposes the playback controller on the session bus. The two adaptors forward each bus call to a
 * Route or Request method, which defers the work to the event loop and then calls the
 * application's MprisActions. Property reads go straight to the controller's current state.
 * Controller events schedule one Flush per event-loop turn, which compares a fresh property map
 * with sent_ (the last snapshot) and signals only the keys that differ, then Seeked if a jump was
 * flagged. Until Register succeeds, Flush still refreshes sent_ but sends nothing.
 */
#include "app/MprisService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>

#include "app/MprisMapping.h"
#include "mp3/CMp3Info.h"
#include "playback/PlaybackController.h"
#include "songlist/SongList.h"
#include "ui/CommandIds.h"

namespace {
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
}  // namespace

// Any non-empty address counts, without checking it. Otherwise only the existence of something at
// $XDG_RUNTIME_DIR/bus is tested, whatever its file type.
bool SessionBusConfigured() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    // The folder's bytes as they are: the name need not be UTF-8.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st {};
    return !runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &st) == 0;
}

MprisService::MprisService(PlaybackController& controller, MprisActions actions, GenreList genres,
                           QObject* parent)
    : QObject(parent), c_(controller), actions_(std::move(actions)), genres_(std::move(genres)) {
    // Both adaptors take the service as their parent, so Qt deletes them with it. registerObject
    // exports their interfaces, and Flush finds the player adaptor again with findChild.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    subscription_ = c_.events().Subscribe([this](const PlaybackEvent& e) { OnEvent(e); });
    // Seeding the snapshot with the state at construction makes the first Flush report only what
    // changed since then, not every property.
    sent_ = PlayerProperties();
}

MprisService::~MprisService() {
    // Only a completed registration is undone here; a failed Register has already withdrawn its
    // object.
    if (registered_) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(QString::fromLatin1(kMprisObjectPath));
        bus.unregisterService(QString::fromLatin1(kMprisServiceName));
    }
}

bool MprisService::Register() {
    if (!SessionBusConfigured()) return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    if (!bus.registerObject(QString::fromLatin1(kMprisObjectPath), this)) return false;
    // The object is exported before the name is claimed, so when the name is taken the object is
    // withdrawn again and registered_ stays false.
    if (!bus.registerService(QString::fromLatin1(kMprisServiceName))) {
        bus.unregisterObject(QString::fromLatin1(kMprisObjectPath));
        return false;
    }
    registered_ = true;
    return true;
}

// --- property values ----------------------------------------------------------------------------

QString MprisService::playbackStatus() const { return PlaybackStatusFor(c_.playState); }
QString MprisService::loopStatus() const { return LoopStatusFor(c_.repeatMode); }
bool MprisService::shuffle() const { return c_.shuffleOn != 0; }

QVariantMap MprisService::metadata() const {
    // An index is passed only while a song is open and the index lies in [0, songCount). With 5
    // songs and currentIndex 5, -1 goes out, giving the no-track id.
    const bool open = c_.playState != PlaybackController::kNoSong && c_.list().currentIndex >= 0 &&
                      c_.list().currentIndex < c_.songCount();
    return MetadataFor(c_.currentInfo(), open ? c_.list().currentIndex : -1, genres_);
}

qlonglong MprisService::positionUs() const {
    if (c_.playState != PlaybackController::kPlaying && c_.playState != PlaybackController::kPaused) return 0;
    // Whole-second resolution: positionSeconds 42 gives 42000000 µs. A negative count clamps to 0,
    // and stopped or no song reports 0.
    return static_cast<qlonglong>(std::max(c_.positionSeconds, 0)) * 1000000;
}

bool MprisService::canGoNext() const { return c_.songCount() > 0; }
bool MprisService::canPlay() const { return c_.songCount() > 0; }
bool MprisService::canPause() const { return c_.songCount() > 0 && c_.playState != PlaybackController::kNoSong; }
bool MprisService::canSeek() const {
    return c_.playState == PlaybackController::kPlaying || c_.playState == PlaybackController::kPaused;
}

// Keys are the Player interface's property names. Flush diffs only these, so Position, Rate,
// Volume and CanControl are never announced in PropertiesChanged. canGoNext also backs
// CanGoPrevious.
QVariantMap MprisService::PlayerProperties() const {
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("LoopStatus"), loopStatus()},
        {QStringLiteral("Shuffle"), shuffle()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("CanGoNext"), canGoNext()},
        {QStringLiteral("CanGoPrevious"), canGoNext()},
        {QStringLiteral("CanPlay"), canPlay()},
        {QStringLiteral("CanPause"), canPause()},
        {QStringLiteral("CanSeek"), canSeek()},
    };
}

// --- events -------------------------------------------------------------------------------------

void MprisService::OnEvent(const PlaybackEvent& event) {
    // Position moves on every second of playback; clients compute it themselves and only
    // hear of jumps (Seeked).
    if (event.kind == PlaybackEvent::Kind::Tick) return;
    // Ordinary position moves are dropped. A seek is flagged and kept until Flush, so Seeked
    // follows PropertiesChanged even when several events merge into one flush.
    if (event.kind == PlaybackEvent::Kind::PositionChanged && !event.seeked) return;
    if (event.kind == PlaybackEvent::Kind::PositionChanged) seekPending_ = true;
    // At most one Flush is queued; later events fold into it, and it reads the state as it is when
    // it runs.
    if (flushPending_) return;
    // One operation announces several events (a song starts, then plays); they go out as
    // one signal once the operation is over.
    flushPending_ = true;
    QTimer::singleShot(0, this, [this] { Flush(); });
}

void MprisService::Flush() {
    // Cleared first so that an event raised while flushing queues a new flush.
    flushPending_ = false;
    const QVariantMap now = PlayerProperties();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (sent_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    sent_ = now;
    if (!registered_) {
        seekPending_ = false;
        return;
    }
    if (!changed.isEmpty()) {
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kMprisObjectPath),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        // Matches the PropertiesChanged signature (sa{sv}as): interface name, changed values, and
        // an empty invalidated list.
        signal << QString::fromLatin1(kPlayerInterface) << changed << QStringList();
        QDBusConnection::sessionBus().send(signal);
    }
    if (seekPending_) {
        seekPending_ = false;
        // Seeked carries the position at flush time, in whole seconds scaled to µs.
        if (auto* player = findChild<MprisPlayerAdaptor*>()) emit player->Seeked(positionUs());
    }
}

// --- requests -----------------------------------------------------------------------------------

void MprisService::Later(std::function<void()> action) {
    // The bus caller gets its answer at once. The action runs on a later turn, and not at all if
    // the service is destroyed first.
    QTimer::singleShot(0, this, std::move(action));
}

void MprisService::Route(int commandId) {
    Later([this, commandId] {
        if (actions_.route) actions_.route(commandId);
    });
}

void MprisService::RequestPlayPause() {
    Later([this] {
        if (!actions_.route) return;
        // Pause toggles between playing and paused; from stopped (or no song) it plays.
        const bool pausable = c_.playState == PlaybackController::kPlaying || c_.playState == PlaybackController::kPaused;
        actions_.route(pausable ? cmd::kPause : cmd::kPlay);
    });
}

void MprisService::RequestPause() {
    Later([this] {
        // kPause toggles, so it is routed only while playing; Pause while paused or stopped does
        // nothing.
        if (actions_.route && c_.playState == PlaybackController::kPlaying) actions_.route(cmd::kPause);
    });
}

void MprisService::RequestLoopStatus(const QString& status) {
    const std::optional<uint8_t> mode = RepeatModeFor(status);
    if (!mode) return;
    Later([this, target = *mode] {
        if (!actions_.route) return;
        // The commands are chosen against the repeat mode current at run time and routed in order.
        for (int id : RepeatCommandsFor(c_.repeatMode, target)) actions_.route(id);
    });
}

void MprisService::RequestShuffle(bool on) {
    Later([this, on] {
        // kShuffle toggles, so it is routed only when the requested state differs; asking for the
        // current state does nothing.
        if (actions_.route && (c_.shuffleOn != 0) != on) actions_.route(cmd::kShuffle);
    });
}

void MprisService::RequestSeek(qlonglong offsetUs) {
    Later([this, offsetUs] {
        if (!canSeek()) return;
        const int64_t lengthUs = static_cast<int64_t>(c_.currentInfo().lengthSeconds) * 1000000;
        // Example: at 200 s with +30 s on a 210 s song there is no target, so the next song is
        // routed. At 10 s with -30 s, the target is 0.
        const std::optional<int64_t> target = SeekTargetUs(positionUs(), offsetUs, lengthUs);
        if (!target) {
            if (actions_.route) actions_.route(cmd::kNextSong);
            return;
        }
        // Truncates toward zero: 12900000 µs seeks to 12 s.
        if (actions_.seek) actions_.seek(static_cast<int32_t>(*target / 1000000));
    });
}

void MprisService::RequestSetPosition(const QDBusObjectPath& trackId, qlonglong positionUs) {
    Later([this, id = trackId.path(), positionUs] {
        // The id is compared with the one built from the current index, so an id taken before a
        // song change is ignored.
        if (!canSeek() || id != TrackIdFor(c_.list().currentIndex)) return;
        const int64_t lengthUs = static_cast<int64_t>(c_.currentInfo().lengthSeconds) * 1000000;
        // Out-of-range positions are ignored rather than clamped; exactly the length is accepted.
        if (positionUs < 0 || positionUs > lengthUs) return;
        if (actions_.seek) actions_.seek(static_cast<int32_t>(positionUs / 1000000));
    });
}

void MprisService::RequestOpenUri(const QString& uri) {
    const std::optional<std::string> path = LocalPathOfUri(uri);
    if (!path) {
        // A refused URI is reported with its original text as UTF-8.
        Later([this, u = uri.toStdString()] {
            if (actions_.refused) actions_.refused(u);
        });
        return;
    }
    Later([this, p = *path] {
        if (actions_.open) actions_.open({p});
    });
}

void MprisService::RequestRaise() {
    Later([this] {
        if (actions_.raise) actions_.raise();
    });
}

// --- adaptors -----------------------------------------------------------------------------------

MprisRootAdaptor::MprisRootAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), s_(service) {}
void MprisRootAdaptor::Raise() { s_->RequestRaise(); }
// Quit routes the exit command, deferred like every other request.
void MprisRootAdaptor::Quit() { s_->Route(cmd::kExit); }

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), s_(service) {}
void MprisPlayerAdaptor::Next() { s_->Route(cmd::kNextSong); }
void MprisPlayerAdaptor::Previous() { s_->Route(cmd::kPreviousSong); }
void MprisPlayerAdaptor::Pause() { s_->RequestPause(); }
void MprisPlayerAdaptor::PlayPause() { s_->RequestPlayPause(); }
void MprisPlayerAdaptor::Stop() { s_->Route(cmd::kStop); }
void MprisPlayerAdaptor::Play() { s_->Route(cmd::kPlay); }
void MprisPlayerAdaptor::Seek(qlonglong offset) { s_->RequestSeek(offset); }
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
    s_->RequestSetPosition(trackId, position);
}
void MprisPlayerAdaptor::OpenUri(const QString& uri) { s_->RequestOpenUri(uri); }
