#pragma once
// DesktopNotifier: tells the desktop which song starts (org.freedesktop.Notifications on
// the session bus), when the setting "notify" is on. Each new song replaces the bubble of
// the previous one instead of stacking up.

#include <QObject>

#include <cstdint>
#include <string>

#include "playback/PlaybackEvents.h"

class PlaybackController;
struct CMp3Info;
struct Settings;

// Summary and body of the notice for the open song: its title, and "artist — album"
// as far as the tag has them.
struct SongNotice {
    std::string summary;
    std::string body;
};
SongNotice SongNoticeFor(const CMp3Info& info);

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    DesktopNotifier(PlaybackController& controller, const Settings& settings, QObject* parent = nullptr);
    ~DesktopNotifier() override;

private:
    void OnEvent(const PlaybackEvent& event);
    void Send();

    PlaybackController& c_;
    const Settings& settings_;
    PlaybackEvents::Subscription subscription_;
    bool pending_ = false;
    uint32_t lastId_ = 0;  // the server's id of our last notice, replaced by the next one
};
