/*
 * Announces each song that starts as a desktop notification over the session bus. When the setting
 * `notify` is 1, every SongStarted event from the controller's event stream queues a single Send
 * for the next turn of the event loop. Send checks that the controller is still playing and builds
 * summary and body from the open song's tag. It then calls Notify asynchronously, passing the id
 * the server returned for the previous notice so the new one takes its place.
 */
#include "app/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include "app/MprisMapping.h"
#include "app/MprisService.h"
#include "dialogs/GenreList.h"
#include "mp3/CMp3Info.h"
#include "platform/Settings.h"
#include "playback/PlaybackController.h"
#include "songlist/SongText.h"

SongNotice SongNoticeFor(const CMp3Info& info) {
    const TrackText t = TrackTextOf(info, GenreList{});
    SongNotice notice;
    notice.summary = DisplayText(t.title);
    std::string body = DisplayText(t.artist);
    // Example: artist "A" and album "B" give "A — B"; an empty artist gives just "B"; an empty
    // album leaves the artist alone.
    if (!t.album.empty()) body += (body.empty() ? "" : " — ") + DisplayText(t.album);
    notice.body = body;
    return notice;
}

DesktopNotifier::DesktopNotifier(PlaybackController& controller, const Settings& settings, QObject* parent)
    : QObject(parent), c_(controller), settings_(settings) {
    subscription_ = c_.events().Subscribe([this](const PlaybackEvent& e) { OnEvent(e); });
}

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::OnEvent(const PlaybackEvent& event) {
    // While a Send is already queued, further starts add nothing, so several starts within one
    // operation give one notice at most.
    if (event.kind != PlaybackEvent::Kind::SongStarted || settings_.notify != 1 || pending_) return;
    // Sent once the operation is over: a song that cannot be played is skipped at once,
    // and only the one that really plays is announced.
    pending_ = true;
    QTimer::singleShot(0, this, [this] { Send(); });
}

void DesktopNotifier::Send() {
    pending_ = false;
    // By the time the queued call runs, a song that failed may have been skipped or playback
    // stopped; then nothing is announced.
    if (c_.playState != PlaybackController::kPlaying) return;
    if (!SessionBusConfigured()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    const SongNotice notice = SongNoticeFor(c_.currentInfo());
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Notify's arguments in order: app name, id to replace (0 asks for a new notice), icon,
    // summary, body, no actions, hints, and a 5000 ms expiry.
    call << QStringLiteral("redoz3uduruv") << lastId_ << QStringLiteral("redoz3uduruv")
         << QString::fromStdString(notice.summary) << QString::fromStdString(notice.body) << QStringList()
         << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("redoz3uduruv")},
                        {QStringLiteral("transient"), true}}
         << int32_t{5000};
    // Asynchronous: a slow or missing notification server never holds up playback.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint32_t> reply = *w;
        // A failed or invalid reply keeps the old id, so the next notice still tries to replace
        // the last one that was shown.
        if (reply.isValid()) lastId_ = reply.value();
        // The watcher is deleted later because it is the sender of the signal being handled.
        w->deleteLater();
    });
}
