#include "app/GlobalHotkeys.h"

#include <gtest/gtest.h>

#include "dialogs/HotkeyValue.h"
#include "dialogs/KeyCaptureEdit.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <xcb/xcb.h>

TEST(HotkeyTranslation, VirtualKeysMapToKeysymsAndModifiersToXMasks) {
    constexpr uint16_t S = XCB_MOD_MASK_SHIFT, C = XCB_MOD_MASK_CONTROL, A = XCB_MOD_MASK_1;
    struct Case { uint32_t value; uint32_t keysym; uint16_t mods; };
    const Case cases[] = {
        {0x00020041, 0x61, C},             // Ctrl+A
        {0x0001005A, 0x7a, A},             // Alt+Z
        {0x00090025, 0xff51, A},           // Alt + extended mark (9) + Left: Alt only
        {0x000E0026, 0xff52, C | S},       // Ctrl+Shift + extended (14) + Up
        {0x00070030, 0x30, A | C | S},     // all three + digit 0
        {0x00000070, 0xffbe, 0},           // F1
        {0x00000087, 0xffbe + 23, 0},      // F24
        {0x00080022, 0xff56, 0},           // extended Page Down alone
        {0x00000024, 0xff50, 0},           // Home
        {0x0000002E, 0xffff, 0},           // Delete
        {0x0000002D, 0xff63, 0},           // Insert
        {0x00040020, 0x20, S},             // Shift+Space
        {0x000800B3, 0x1008ff14, 0},       // media play/pause
        {0x000800B0, 0x1008ff17, 0},       // media next track
        {0x00000060, 0xffb0, 0},           // keypad 0
    };
    for (const Case& c : cases) {
        auto g = TranslateHotkey(c.value);
        ASSERT_TRUE(g) << std::hex << c.value;
        EXPECT_EQ(g->keysym, c.keysym) << std::hex << c.value;
        EXPECT_EQ(g->modifiers, c.mods) << std::hex << c.value;
    }
    EXPECT_FALSE(TranslateHotkey(0));           // no hotkey
    EXPECT_FALSE(TranslateHotkey(0x00020000));  // modifiers without a key
    EXPECT_FALSE(TranslateHotkey(0x000000E5));  // a code the table does not know
}

// Every key the hotkey dialog can store can be grabbed: each Qt key the capture control
// takes, on the main keyboard and on the keypad, becomes a stored value that the grab
// translates to an X keysym (Caps/Num/Scroll Lock and the punctuation keys once did not).
TEST(HotkeyTranslation, EveryKeyTheDialogAcceptsIsGrabbed) {
    KeyCaptureEdit edit;
    int accepted = 0;
    auto tryKeys = [&](int first, int last) {
        for (int qtKey = first; qtKey <= last; ++qtKey) {
            for (Qt::KeyboardModifiers pad : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
                edit.setHotkey(0);
                QKeyEvent press(QEvent::KeyPress, qtKey, Qt::ControlModifier | pad);
                QCoreApplication::sendEvent(&edit, &press);
                if (edit.hotkey() == 0) continue;
                ++accepted;
                const uint32_t stored = hotkey::CaptureToStored(edit.hotkey());
                auto grab = TranslateHotkey(stored);
                ASSERT_TRUE(grab) << "Qt key 0x" << std::hex << qtKey << " stored as 0x" << stored;
                EXPECT_NE(grab->keysym, 0u);
                EXPECT_EQ(grab->modifiers, XCB_MOD_MASK_CONTROL);
                EXPECT_EQ(edit.text().toStdString().find("Key "), std::string::npos) << edit.text().toStdString();
            }
        }
    };
    tryKeys(0x20, 0xff);                 // printable keys
    tryKeys(0x01000000, 0x010000ff);     // named keys: editing, F1 … F35, media
    EXPECT_GT(accepted, 120);
}

TEST(HotkeyRegistration, FailsWithoutAnXServer) {
    GlobalHotkeys hotkeys([](int) {});
    EXPECT_FALSE(hotkeys.Register(256, 0x00020041));  // tests run on the offscreen platform
    EXPECT_FALSE(hotkeys.IsRegistered(256));
    hotkeys.Unregister(256);
}
