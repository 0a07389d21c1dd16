#include "playback/AfterAdd.h"

void ControllerListHost::ReplaceList(SongList& list) {
    c_.StopAndClose();
    c_.ClearSongList();
    list.Clear();  // the controller cleared its own list; make sure of the one given
}

void ControllerListHost::AppendStarting() { c_.view().ResetListThumb(); }

void ControllerListHost::RepaintNow() { c_.view().RepaintNow(); }

void ControllerListHost::AfterAdd(int mode) { c_.AfterAdd(mode); }

void ControllerListHost::RefreshWindows() {
    c_.view().RefreshPlayer();
    c_.view().RefreshList(false);
}
