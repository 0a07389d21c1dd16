/*
 * Builds the accelerator table once, from the command table plus twelve favourite keys, and looks
 * key presses up in it. A press matches an entry only when key and modifiers are equal, and the
 * first matching entry wins.
 */
#include "app/Accelerators.h"

#include "ui/CommandIds.h"
#include "ui/Commands.h"

// The table is filled on the first call and then shared by every later call.
const std::vector<Accelerator>& AcceleratorTable() {
    static const std::vector<Accelerator> table = [] {
        std::vector<Accelerator> t;
        // Commands with an empty key combination get no entry.
        for (const Command& c : CommandTable())
            if (c.key != QKeyCombination()) t.push_back({QKeySequence(c.key), c.acceleratorId});
        // The first twelve favourites on F1 … F12.
        for (int i = 0; i < 12; ++i)
            t.push_back({QKeySequence(Qt::Key_F1 + i), cmd::kFavouriteFirst + i});
        return t;
    }();
    return table;
}

int AcceleratorCommand(int qtKey, Qt::KeyboardModifiers modifiers) {
    // Keypad Enter is mapped to Return so both keys match the same entries.
    if (qtKey == Qt::Key_Enter) qtKey = Qt::Key_Return;
    // Other modifier bits, such as the keypad flag, are dropped, so a keypad digit matches the
    // plain digit.
    const Qt::KeyboardModifiers mods =
        modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    const QKeyCombination pressed(mods, static_cast<Qt::Key>(qtKey));
    for (const Accelerator& a : AcceleratorTable())
        if (a.key[0] == pressed) return a.commandId;
    return 0;
}
