#pragma once
// Accelerator table 128: the keys that work while either skinned window has the focus.

#include <QKeySequence>

#include <vector>

struct Accelerator {
    QKeySequence key;
    int commandId;
};

// Every entry of the table (Enter appears twice: main keyboard and keypad).
const std::vector<Accelerator>& AcceleratorTable();
