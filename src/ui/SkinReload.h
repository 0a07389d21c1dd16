#pragma once
// The reload sequence after the user picked another skin: settings.skin already holds
// the new name (the settings dialog stored it). Loads the skin, docks the list window
// directly below the main window, resizes both windows, applies the skin to both and
// redraws them (the list with its thumb forced). The skin icon reaches the tray through
// PlayerHost::SetSkinIcon.

struct PlayerContext;

void ReloadSkin(PlayerContext& context);
