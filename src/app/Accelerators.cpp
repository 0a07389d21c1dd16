#include "app/Accelerators.h"

#include "ui/CommandIds.h"

const std::vector<Accelerator>& AcceleratorTable() {
    static const std::vector<Accelerator> table = [] {
        using namespace cmd;
        const Qt::KeyboardModifier C = Qt::ControlModifier, A = Qt::AltModifier;
        std::vector<Accelerator> t = {
            {QKeySequence(Qt::Key_O), kOpenFile},        {QKeySequence(C | Qt::Key_O), kOpenFolder},
            {QKeySequence(Qt::Key_P), kPlay},            {QKeySequence(C | Qt::Key_P), kPause},
            {QKeySequence(Qt::Key_S), kStop},            {QKeySequence(C | Qt::Key_S), kShuffle},
            {QKeySequence(Qt::Key_B), kPreviousSong},    {QKeySequence(Qt::Key_N), kNextSong},
            {QKeySequence(Qt::Key_R), kRepeatOne},       {QKeySequence(C | Qt::Key_R), kRepeatAll},
            {QKeySequence(Qt::Key_T), kSeekDialog},      {QKeySequence(Qt::Key_C), kSettings},
            {QKeySequence(Qt::Key_W), kMainWindow},      {QKeySequence(C | Qt::Key_W), kListWindow},
            {QKeySequence(Qt::Key_E), kExit},            {QKeySequence(Qt::Key_F), kEditFavourites},
            {QKeySequence(Qt::Key_Space), kMainPopup},   {QKeySequence(C | Qt::Key_Space), kListPopup},
            {QKeySequence(Qt::Key_Return), kListKeyPlay},
            {QKeySequence(Qt::Key_A), kListKeyAddFiles}, {QKeySequence(C | Qt::Key_A), kListKeyAddFolder},
            {QKeySequence(Qt::Key_Delete), kListKeyDelete},
            {QKeySequence(C | Qt::Key_Delete), kListKeyDeleteAll},
            {QKeySequence(Qt::Key_U), kListKeyRefresh},  {QKeySequence(Qt::Key_I), kListKeyFileInfo},
            {QKeySequence(C | Qt::Key_I), kListKeyPlayingFileInfo},
            {QKeySequence(Qt::Key_L), kListKeyInfo},
            {QKeySequence(C | Qt::Key_L), kListKeyContinuousTagEdit},
            {QKeySequence(Qt::Key_M), kListKeySavePlaylist},
            {QKeySequence(A | Qt::Key_P), kListKeySortPath},
            {QKeySequence(A | Qt::Key_N), kListKeySortFileName},
            {QKeySequence(A | Qt::Key_I), kListKeySortSongText},
            {QKeySequence(A | Qt::Key_R), kListKeyReverse},
            {QKeySequence(A | Qt::Key_S), kListKeyRandom},
            {QKeySequence(Qt::Key_Up), kListKeyUp},      {QKeySequence(Qt::Key_Down), kListKeyDown},
        };
        for (int i = 0; i < 12; ++i)
            t.push_back({QKeySequence(Qt::Key_F1 + i), kFavouriteFirst + i});
        return t;
    }();
    return table;
}

int AcceleratorCommand(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (qtKey == Qt::Key_Enter) qtKey = Qt::Key_Return;
    const Qt::KeyboardModifiers mods =
        modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    const QKeyCombination pressed(mods, static_cast<Qt::Key>(qtKey));
    for (const Accelerator& a : AcceleratorTable())
        if (a.key[0] == pressed) return a.commandId;
    return 0;
}
