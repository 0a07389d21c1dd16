#pragma once
// Accelerator table 128: the keys that work while either skinned window has the focus,
// built from the command table (ui/Commands.h) and the favourites' F1 … F12.

#include <QKeySequence>

#include <vector>

struct Accelerator {
    QKeySequence key;
    int commandId;
};

// Every entry of the table.
const std::vector<Accelerator>& AcceleratorTable();

// The command of a key press (Qt key and modifiers), 0 when the table has none. Keypad
// Enter counts as Enter; the keypad flag of other keys is ignored.
int AcceleratorCommand(int qtKey, Qt::KeyboardModifiers modifiers);
