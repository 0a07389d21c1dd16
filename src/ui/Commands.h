#pragma once
// The command table: every command of the two skinned windows once, with its id, its
// menu text (Japanese source, translated where shown), its accelerator key and its
// global-hotkey slot. The popup menus (and the tray menu, which is the main popup), the
// "\tCtrl+S" texts in them, the accelerator table and the hotkey actions are built from it.
//
// Who handles a command: Player commands go to the frame's RouteCommand (the player view
// first, then the frame); List commands to the list view's OnCommand. A list command's key
// arrives at the player window under its own id (acceleratorId, cmd::kListKey…) and is
// forwarded to the list view as the command (cmd::ListCommandForKey).

#include <QKeyCombination>
#include <QString>

#include <span>

enum class CommandTarget : unsigned char { Player, List };

struct Command {
    int id;                // menu and routing id (cmd::k…)
    int acceleratorId;     // the id the accelerator key is routed under; 0 without a key
    const char* text;      // menu text, context "Commands"; nullptr for key-only commands
    QKeyCombination key;   // accelerator; QKeyCombination() without one
    CommandTarget target;
};

// Every command, in no particular order (the menus give the order).
std::span<const Command> CommandTable();
// The entry for a menu id or an accelerator id; nullptr when none.
const Command* FindCommand(int id);

// The key as menus show it: "O", "Ctrl+O", "Alt+P", "Enter", "Del", "Ctrl+Space".
QString ShortcutText(QKeyCombination key);
// The translated menu text of a command (without shortcut).
QString CommandText(int id);
// The translated menu text with its shortcut after a tab: "シャッフル\tCtrl+S".
QString MenuText(int id);

// The nine global hotkeys in slot order (ids 256 … 264, ini keys "play" … "folder"): the
// command each one runs (0 for "repeat", which steps the repeat mode) and its action name.
struct HotkeyAction {
    const char* iniKey;
    int commandId;
    const char* name;  // context "Commands"
};
std::span<const HotkeyAction> HotkeyActions();
QString HotkeyActionName(int slot);
