/*
 * Carries out the list window's commands on the controller's SongList and the caller's
 * ListViewport, updating listCursor, currentIndex, the shuffle order and viewport.top together
 * before announcing ListChanged through the controller. Deleting splits on whether the selected
 * row is the current song: deleting the current song moves playback on to the song that follows,
 * deleting another only shifts indices. Refresh analyses every path again, keeps the current
 * song's record, and renumbers cursor and current index past files that no longer read.
 */
#include "playback/ListCommands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "songlist/MessageSink.h"
#include "songlist/SongList.h"

int32_t ListCommands::SelectionRow(const ListViewport& viewport, int32_t listCursor) {
    // Visible rows run from top to top + visibleLines - 1: with top 10 and 5 lines, cursor 12 is
    // row 2 and cursor 15 gives -1.
    if (listCursor >= viewport.top && listCursor < viewport.top + viewport.visibleLines)
        return listCursor - viewport.top;
    return -1;
}

void ListCommands::PlaySelected(const ListViewport& viewport) {
    SongList& list = c_.list();
    const int32_t cursor = list.listCursor;
    // Opening failures are handled by PlayOrSkip, which moves on to the following songs.
    if (SelectionRow(viewport, cursor) == -1 || cursor < 0 || cursor >= list.songCount()) return;
    c_.PlayOrSkip(cursor);
}

void ListCommands::DeleteSelected(ListViewport& viewport) {
    SongList& list = c_.list();
    const int32_t s = list.listCursor;
    if (list.songCount() <= 0 || SelectionRow(viewport, s) == -1 || s >= list.songCount()) return;
    // The current song needs playback moved on; any other row only shifts indices.
    if (s == list.currentIndex)
        DeleteCurrent(viewport, s);
    else
        DeleteOther(viewport, s);
}

// Removes the open song and plays the one that took its place, then restores a paused or stopped
// state.
void ListCommands::DeleteCurrent(ListViewport& viewport, int32_t s) {
    SongList& list = c_.list();
    const int32_t v = viewport.visibleLines;
    const uint8_t previousState = c_.playState;
    const CMp3Info& current = c_.currentInfo();

    const int32_t countBefore = list.songCount();
    // The open song's length and size come from its record instead of a fresh analysis.
    list.RemoveAt(s, current.lengthSeconds, current.fileSize);
    // The shuffle order is trimmed with the count from before the removal.
    if (c_.shuffleOn) c_.RemoveFromShuffle(s, countBefore);
    const int32_t n = list.songCount();

    // Stepping back one lets NextSong's advance land on the song now at s: current 3 removed
    // becomes 2, and NextSong plays the new 3.
    if (!c_.shuffleOn) list.currentIndex = std::max(list.currentIndex - 1, -1);
    if (s >= n) {
        // Removing the last row: with 5 songs and s = 4, the cursor goes to 3 and current to 2, so
        // NextSong plays the new last song.
        list.listCursor = n - 1;
        if (!c_.shuffleOn)
            list.currentIndex = n - 2;
        else
            viewport.top = std::max(n - v, 0);
    } else if (viewport.top + v > n) {
        // Pulls top back so the window does not show rows past the end.
        viewport.top = std::max(n - v, 0);
    }

    if (n == 0) {
        c_.ClearSongList();
        c_.StopAndClose();
        // StopAndClose sets kStopped after ClearSongList had set kNoSong, so kNoSong is set again.
        c_.playState = PlaybackController::kNoSong;
        viewport.top = 0;
        return;
    }

    bool startedOver = false;  // the first song of the order failed to open
    if (c_.shuffleOn) {
        // Steps back one place in the order, as the non-shuffle branch steps back the index.
        c_.shufflePos -= 1;
        // The removed song was first in the order: play the new first entry directly.
        if (c_.shufflePos < 0) {
            c_.shufflePos = 0;
            const int32_t first = c_.ShuffleEntry(0);
            if (c_.PlayIndex(first) == 0) {
                // Deleting does not start playback: a player that was not playing is stopped
                // again.
                if (previousState != PlaybackController::kPlaying) c_.StopPlayback();
                c_.NotifyListChanged(ListChange::Removed);
                return;
            }
            list.currentIndex = first;
            // The failed open counts as one attempt before NextSong tries the rest.
            c_.failedTries = 1;
            startedOver = true;
        } else if (c_.shufflePos >= n - 1) {
            c_.shufflePos = n - 1;
        } else {
            // The song at the stepped-back place becomes current, so the advance moves on to the
            // entry after it.
            list.currentIndex = c_.ShuffleEntry(c_.shufflePos);
        }
    }
    // A fresh counter lets NextSong try every song once.
    if (!startedOver) c_.failedTries = 0;
    c_.NextSong();
    // NextSong starts playback; a player that was paused or stopped before is stopped again.
    if (previousState != PlaybackController::kPlaying) c_.StopPlayback();
    // The list may have been emptied by an advance that found nothing playable.
    if (c_.list().songCount() > 0) c_.NotifyListChanged(ListChange::Removed);
}

// Removes a row other than the open song; playback is not touched.
void ListCommands::DeleteOther(ListViewport& viewport, int32_t s) {
    SongList& list = c_.list();
    const int32_t v = viewport.visibleLines;
    CMp3Info record;
    // The file is analysed again for the length and size RemoveAt takes; when that fails nothing
    // is removed.
    if (list.Analyze(list.songPaths[static_cast<size_t>(s)], record) != AnalyzeResult::Ok) {
        c_.messages().Notify({NoticeId::CannotDelete});
        return;
    }
    const int32_t countBefore = list.songCount();
    list.RemoveAt(s, record.lengthSeconds, record.fileSize);
    if (c_.shuffleOn) c_.RemoveFromShuffle(s, countBefore);
    const int32_t n = list.songCount();
    if (s >= n) {
        list.listCursor = n - 1;
        // May go negative with fewer songs than lines; clamped below.
        viewport.top = n - v;
    } else if (viewport.top + v > n) {
        viewport.top = n - v;
    }
    viewport.top = std::max(viewport.top, 0);
    // Deleting a row above the current song moves it up: deleting row 2 with current 5 makes
    // current 4.
    if (list.listCursor < list.currentIndex) list.currentIndex -= 1;
    c_.NotifyListChanged(ListChange::Removed);
}

// Nothing to do on an empty list; top returns to 0 since no rows remain.
void ListCommands::DeleteAll(ListViewport& viewport) {
    if (c_.list().songCount() < 1) return;
    c_.DeleteAll();
    viewport.top = 0;
}

void ListCommands::Refresh(ListViewport& viewport) {
    SongList& list = c_.list();
    if (list.songCount() <= 0) return;

    const int32_t oldCurrent = list.currentIndex;
    const int32_t oldCursor = list.listCursor;
    int32_t newCurrent = oldCurrent;
    int32_t newCursor = oldCursor;
    // A copy, because Clear empties the list's own paths.
    const std::vector<std::string> paths = list.songPaths;
    const int32_t oldCount = static_cast<int32_t>(paths.size());

    list.Clear();
    viewport.top = 0;

    // Tracks the shrinking shuffle order as skipped songs are taken out one at a time.
    int32_t orderCount = oldCount;  // songs the shuffle order still holds
    for (int32_t j = 0; j < oldCount; ++j) {
        const std::string& path = paths[static_cast<size_t>(j)];
        if (j == oldCurrent) {
            // The open song is kept from its record, without reading the file again.
            CMp3Info record = c_.currentInfo();
            // The path from the list is kept, so the record matches the row it fills.
            record.path = path;
            list.AppendSong(record);
            continue;
        }
        CMp3Info record;
        if (list.Analyze(path, record) == AnalyzeResult::Ok) {
            list.AppendSong(record);
            continue;
        }
        // Skipped: the songs after it move up by one.
        if (j < oldCurrent) --newCurrent;
        // Cursor and current index are moved up past each skipped file before it.
        if (j < oldCursor) --newCursor;
        // The skipped song's index in the new list is the number kept so far: with 5 paths and
        // path 1 unreadable, index 1 leaves an order of 5.
        if (c_.shuffleOn) c_.RemoveFromShuffle(list.songCount(), orderCount);
        --orderCount;
    }

    const int32_t n = list.songCount();
    if (n > 0) {
        // Clamped, as the decrements can leave the range when the first songs were skipped.
        list.listCursor = std::clamp(newCursor, -1, n - 1);
        list.currentIndex = std::clamp(newCurrent, -1, n - 1);
        // Scrolls so the cursor row is in view.
        viewport.top = TopForIndex(viewport.top, viewport.visibleLines, n, list.listCursor);
        c_.NotifyListChanged(ListChange::Reloaded);
        return;
    }
    // Nothing readable remained: notify, close any open song and empty the list.
    list.listCursor = -1;
    list.currentIndex = -1;
    c_.messages().Notify({NoticeId::NothingLoaded});
    if (c_.playState != PlaybackController::kNoSong) c_.StopAndClose();
    c_.ClearSongList();
}
