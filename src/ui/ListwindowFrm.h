#pragma once
// ListwindowFrm: the caption-less top-level window of the song list, owned by the main
// frame and titled "listwindow", at the stored list position with the skin's list
// size. Its only child, CPlaylistView, does all the work and takes the focus.

#include <QWidget>

#include "ui/PlayerContext.h"

class CPlaylistView;

class ListwindowFrm : public QWidget {
    Q_OBJECT
public:
    // `owner` is the main frame (the list window stays above it and has no taskbar
    // entry); creates the view, applies the skin and draws the list.
    ListwindowFrm(PlayerContext& context, QWidget* owner);

    CPlaylistView* view() const { return view_; }
    // Size from the skin (after a skin reload); the position is left alone.
    void ApplySkinSize();

private:
    PlayerContext& ctx_;
    CPlaylistView* view_ = nullptr;
};
