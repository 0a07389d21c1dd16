#pragma once
// MprisService: the player on the session bus as org.mpris.MediaPlayer2.redoz3uduruv, so
// that desktop media controls, media keys and tools such as playerctl see and drive it.
// It listens to the playback controller's events and sends PropertiesChanged (and Seeked)
// for what changed; the bus's calls become the player's own commands.
//
// Every call that changes something is answered at once and carried out afterwards from
// the event loop: a command may open a message box, which must not run inside the bus's
// callback.

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/GenreList.h"
#include "playback/PlaybackEvents.h"

class PlaybackController;
class SongList;
struct CMp3Info;

// Whether this session names a bus (DBUS_SESSION_BUS_ADDRESS, or the per-user socket
// $XDG_RUNTIME_DIR/bus). Asked before connecting: without one the bus library would
// try to start a bus of its own for the X display, which would outlive the player.
bool SessionBusConfigured();

// What the service asks of the application.
struct MprisActions {
    std::function<void(int commandId)> route;  // the main frame's command routing
    std::function<void()> raise;                // show the player as the tray's restore does
    std::function<void(const std::vector<std::string>& paths)> open;  // as a drop on the player
    // An OpenUri the player cannot take (not a local MP3 or M3U file), with its URI.
    std::function<void(const std::string& uri)> refused;
    std::function<void(int32_t seconds)> seek;  // the seek path of the seek bar and dialog
};

class MprisService : public QObject {
    Q_OBJECT
public:
    MprisService(PlaybackController& controller, MprisActions actions, GenreList genres,
                 QObject* parent = nullptr);
    ~MprisService() override;

    // Claims the name and exports the object on the session bus. False, with nothing
    // registered, when there is no session bus or the name is taken.
    bool Register();
    bool registered() const { return registered_; }

    // --- values of the properties ---------------------------------------------------------
    QString playbackStatus() const;
    QString loopStatus() const;
    bool shuffle() const;
    QVariantMap metadata() const;
    qlonglong positionUs() const;
    bool canGoNext() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;

    // --- requests from the bus (each carried out later from the event loop) -----------------
    void Later(std::function<void()> action);
    void Route(int commandId);
    void RequestPlayPause();
    void RequestPause();
    void RequestLoopStatus(const QString& status);
    void RequestShuffle(bool on);
    void RequestSeek(qlonglong offsetUs);
    void RequestSetPosition(const QDBusObjectPath& trackId, qlonglong positionUs);
    void RequestOpenUri(const QString& uri);
    void RequestRaise();

private:
    void OnEvent(const PlaybackEvent& event);
    // Sends PropertiesChanged with every player property that differs from the last sent
    // values, then Seeked when a seek happened meanwhile.
    void Flush();
    QVariantMap PlayerProperties() const;

    PlaybackController& c_;
    MprisActions actions_;
    GenreList genres_;
    PlaybackEvents::Subscription subscription_;
    bool registered_ = false;
    bool flushPending_ = false;
    bool seekPending_ = false;
    QVariantMap sent_;
};

// org.mpris.MediaPlayer2
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    explicit MprisRootAdaptor(MprisService* service);
    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("redoz3uduruv"); }
    QString desktopEntry() const { return QStringLiteral("redoz3uduruv"); }
    QStringList supportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList supportedMimeTypes() const {
        return {QStringLiteral("audio/mpeg"), QStringLiteral("audio/x-mpegurl")};
    }
public Q_SLOTS:
    void Raise();
    void Quit();

private:
    MprisService* s_;
};

// org.mpris.MediaPlayer2.Player
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoNext)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit MprisPlayerAdaptor(MprisService* service);
    QString playbackStatus() const { return s_->playbackStatus(); }
    QString loopStatus() const { return s_->loopStatus(); }
    void setLoopStatus(const QString& status) { s_->RequestLoopStatus(status); }
    // The player has one speed and no volume of its own; setting them changes nothing.
    double rate() const { return 1.0; }
    void setRate(double) {}
    double volume() const { return 1.0; }
    void setVolume(double) {}
    bool shuffle() const { return s_->shuffle(); }
    void setShuffle(bool on) { s_->RequestShuffle(on); }
    QVariantMap metadata() const { return s_->metadata(); }
    qlonglong position() const { return s_->positionUs(); }
    bool canGoNext() const { return s_->canGoNext(); }
    bool canPlay() const { return s_->canPlay(); }
    bool canPause() const { return s_->canPause(); }
    bool canSeek() const { return s_->canSeek(); }
    bool canControl() const { return true; }
public Q_SLOTS:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position);
    void OpenUri(const QString& uri);
Q_SIGNALS:
    void Seeked(qlonglong position);

private:
    MprisService* s_;
};
