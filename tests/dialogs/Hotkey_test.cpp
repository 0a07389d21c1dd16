// The hotkey dialog: the two modifier conventions, key capture, names, duplicates, storing.
#include <QKeyEvent>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "DialogChecks.h"
#include "dialogs/ChotkeyDlg.h"
#include "dialogs/HotkeyValue.h"
#include "dialogs/KeyCaptureEdit.h"

namespace {

struct Harness {
    std::array<uint32_t, 9> stored{};
    RecordingMessageSink messages;
    int registers = 0, unregisters = 0;
    std::vector<std::pair<int, uint32_t>> written;

    ChotkeyDlg::Hooks hooks() {
        return {[this] { ++registers; }, [this] { ++unregisters; },
                [this](int row, uint32_t v) { written.emplace_back(row, v); }};
    }
};

void Press(KeyCaptureEdit* edit, Qt::Key key, Qt::KeyboardModifiers mods) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(edit, &e);
}

TEST(HotkeyValue, ConversionSwapsShiftAndAltOnlyWhenOneIsSet) {
    struct Case { uint32_t stored; uint16_t capture; } cases[] = {
        {(3u << 16) | 0x50, (6u << 8) | 0x50},   // Ctrl+Alt+P
        {(4u << 16) | 0x74, (1u << 8) | 0x74},   // Shift+F5
        {(5u << 16) | 0x41, (5u << 8) | 0x41},   // Shift+Alt: unchanged
        {(10u << 16) | 0x26, (10u << 8) | 0x26}, // Ctrl+Up (extended)
        {0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hotkey::StoredToCapture(c.stored), c.capture) << c.stored;
        EXPECT_EQ(hotkey::CaptureToStored(c.capture), c.stored) << c.stored;
    }
}

TEST(HotkeyValue, TextListsModifiersInControlShiftAltOrder) {
    EXPECT_EQ(hotkey::CaptureText((7u << 8) | 'X'), "Ctrl + Shift + Alt + X");
    EXPECT_EQ(hotkey::CaptureText((10u << 8) | 0x26), "Ctrl + Up");
    EXPECT_EQ(hotkey::CaptureText(0x26), "Num 8");  // without the extended bit
    EXPECT_EQ(hotkey::CaptureText(0), "");
}

TEST(ChotkeyDlg, CtrlAltPStoredAs196688AndShiftF5RoundTrips) {
    Harness h;
    h.stored[1] = (4u << 16) | 0x74;  // Shift+F5 on "停止"
    ChotkeyDlg dlg(h.stored, true, h.hooks(), h.messages);
    EXPECT_EQ(h.unregisters, 1);
    EXPECT_EQ(dlg.list()->topLevelItem(1)->text(1), QStringLiteral("Shift + F5"));

    Press(dlg.capture(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(dlg.capture()->text(), QStringLiteral("Ctrl + Alt + P"));
    dlg.OnChange();
    EXPECT_EQ(dlg.workingValue(0), 196688u);

    dlg.list()->setCurrentItem(dlg.list()->topLevelItem(1));
    EXPECT_EQ(dlg.capture()->text(), QStringLiteral("Shift + F5"));
    EXPECT_EQ(hotkey::CaptureToStored(dlg.capture()->hotkey()), (4u << 16) | 0x74);

    dlg.OnOk();
    ASSERT_EQ(h.written.size(), 1u);  // only the changed row
    EXPECT_EQ(h.written[0], std::make_pair(0, 196688u));
    EXPECT_EQ(h.stored[0], 196688u);
    EXPECT_EQ(h.registers, 1);
}

TEST(ChotkeyDlg, DuplicatesAreRefusedButEmptyRowsAreNot) {
    Harness h;
    h.stored = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    ChotkeyDlg dlg(h.stored, true, h.hooks(), h.messages);
    Press(dlg.capture(), Qt::Key_F5, Qt::NoModifier);
    dlg.OnChange();
    dlg.list()->setCurrentItem(dlg.list()->topLevelItem(4));
    Press(dlg.capture(), Qt::Key_F5, Qt::NoModifier);
    dlg.OnChange();
    dlg.OnOk();
    ASSERT_EQ(h.messages.messages.size(), 1u);
    EXPECT_EQ(h.messages.messages[0].text, "同じキーが設定されている箇所があります");
    EXPECT_EQ(h.messages.messages[0].title, kTitleProgram);
    EXPECT_TRUE(h.written.empty());
    EXPECT_EQ(h.registers, 0);

    dlg.OnRevert();  // back to all empty: no duplicate
    EXPECT_EQ(dlg.workingValue(0), 0u);
    dlg.OnOk();
    EXPECT_EQ(h.messages.messages.size(), 1u);
    EXPECT_EQ(h.registers, 1);
}

TEST(ChotkeyDlg, ChangeWithoutSelectionAndDisabledHotkeys) {
    Harness h;
    h.stored[0] = 0x41;
    ChotkeyDlg dlg(h.stored, false, h.hooks(), h.messages);
    ExpectFixedFrame(dlg);
    dlg.list()->clearSelection();
    Press(dlg.capture(), Qt::Key_B, Qt::NoModifier);
    dlg.OnChange();
    EXPECT_EQ(dlg.workingValue(0), 0x41u);
    dlg.reject();
    EXPECT_EQ(h.unregisters + h.registers, 0);  // "set" 0: nothing registered
}

TEST(ChotkeyDlg, EnterNeverClosesTheDialog) {
    Harness h;
    ChotkeyDlg dlg(h.stored, false, h.hooks(), h.messages);
    dlg.show();
    QTest::keyClick(dlg.list(), Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);
}

}  // namespace
