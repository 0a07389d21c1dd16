#pragma once
// The list window's commands that touch playback: play the selected song, delete the
// selected song, delete all songs, refresh the list from the files. They work on the song
// list and the controller; the list window passes its `top` and visible line count in a
// ListViewport and reads `top` back afterwards.

#include <cstdint>

#include "playback/PlaybackController.h"

class ListCommands {
public:
    explicit ListCommands(PlaybackController& controller) : c_(controller) {}

    // Row of the selection in the window, -1 when nothing is selected or it is scrolled out.
    static int32_t SelectionRow(const ListViewport& viewport, int32_t listCursor);

    // Play: plays listCursor when it is visible; on failure the following songs are tried.
    void PlaySelected(const ListViewport& viewport);
    // Remove from the list: removes listCursor when it is visible.
    void DeleteSelected(ListViewport& viewport);
    // Remove everything from the list.
    void DeleteAll(ListViewport& viewport);
    // Refresh the list: analyses every file again; unreadable files leave the list. The list
    // window resets its display state (drags, selection row, thumb) before calling it.
    void Refresh(ListViewport& viewport);

private:
    void DeleteCurrent(ListViewport& viewport, int32_t s);
    void DeleteOther(ListViewport& viewport, int32_t s);

    PlaybackController& c_;
};
