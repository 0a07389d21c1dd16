#pragma once
// Connects the song list's loads to the player: a replacing load stops playback and
// empties the list through the controller, and the end of every load runs
// PlaybackController::AfterAdd. The application installs one with SongList::SetHost.

#include "playback/PlaybackController.h"
#include "songlist/SongList.h"

class ControllerListHost : public SongListHost {
public:
    explicit ControllerListHost(PlaybackController& controller) : c_(controller) {}

    void ReplaceList(SongList& list) override;
    void AppendStarting() override;
    void RepaintNow() override;
    void AfterAdd(int mode) override;
    void RefreshWindows() override;

private:
    PlaybackController& c_;
};
