// The hotkey dialog: the two modifier conventions, key capture, names, duplicates, storing.
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "DialogChecks.h"
#include "dialogs/ChotkeyDlg.h"
#include "dialogs/HotkeyValue.h"
#include "dialogs/KeyCaptureEdit.h"

namespace {

// Hooks for ChotkeyDlg that only record: stored is the array the dialog reads at start and writes
// back on OK, and the counters and written list log each hook call.
struct Harness {
    std::array<uint32_t, 9> stored{};
    RecordingMessageSink messages;
    int registers = 0, unregisters = 0;
    std::vector<std::pair<int, uint32_t>> written;
    std::vector<int> failing;  // rows the registration reports as failed

    // The lambdas capture this, so the Harness must outlive any dialog built with these hooks;
    // registerHotkeys reports the rows in failing as failed.
    ChotkeyDlg::Hooks hooks() {
        ChotkeyDlg::Hooks h;
        h.registerHotkeys = [this] {
            ++registers;
            return failing;
        };
        h.unregisterHotkeys = [this] { ++unregisters; };
        h.writeKey = [this](int row, uint32_t v) { written.emplace_back(row, v); };
        return h;
    }
};

// sendEvent delivers synchronously, so the capture box has handled the key before the next line
// reads it.
void Press(KeyCaptureEdit* edit, Qt::Key key, Qt::KeyboardModifiers mods) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(edit, &e);
}

TEST(HotkeyValue, ConversionSwapsShiftAndAltOnlyWhenOneIsSet) {
    // Stored values keep modifier bits from bit 16 and capture values from bit 8, key code in the
    // low byte; from the cases, stored 3 becomes capture 6 and stored 4 becomes capture 1 with bit
    // 2 staying put, while 5 and 10 pass through unchanged.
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
    // 0x26 reads as the up arrow only with the extended bit (8 in the modifier field); without it
    // the text is Num 8.
    EXPECT_EQ(hotkey::CaptureText(0x26), "Num 8");  // without the extended bit
    EXPECT_EQ(hotkey::CaptureText(0), "");
    EXPECT_EQ(hotkey::ShortText((3u << 16) | 'S'), "Ctrl+Alt+S");
    // In the stored form 14 is 8 + 4 + 2, read here as extended, Shift and Ctrl.
    EXPECT_EQ(hotkey::ShortText((14u << 16) | 0x26), "Ctrl+Shift+Up");
}

// Building the dialog with hotkeys on unregisters them once; row 1 shows its stored Shift+F5 in
// the capture form.
TEST(ChotkeyDlg, CtrlAltPStoredAs196688AndShiftF5RoundTrips) {
    Harness h;
    h.stored[1] = (4u << 16) | 0x74;  // Shift+F5 on "停止"
    ChotkeyDlg dlg(h.stored, true, h.hooks(), h.messages);
    EXPECT_EQ(h.unregisters, 1);
    EXPECT_EQ(dlg.list()->topLevelItem(1)->text(1), QStringLiteral("Shift + F5"));

    Press(dlg.capture(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(dlg.capture()->text(), QStringLiteral("Ctrl + Alt + P"));
    // OnChange copies the captured key into the selected row, row 0 at start, converted to the
    // stored form.
    dlg.OnChange();
    // 196688 is (3 << 16) | 0x50: 196608 for the modifiers plus 80 for P.
    EXPECT_EQ(dlg.workingValue(0), 196688u);

    // Selecting a row loads its value into the capture box, which converts back to the same stored
    // number.
    dlg.list()->setCurrentItem(dlg.list()->topLevelItem(1));
    EXPECT_EQ(dlg.capture()->text(), QStringLiteral("Shift + F5"));
    EXPECT_EQ(hotkey::CaptureToStored(dlg.capture()->hotkey()), (4u << 16) | 0x74);

    // OK writes only rows whose value changed, copies them into stored, and registers all hotkeys
    // once.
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
    // OK with F5 in rows 0 and 4 shows one message with the program title, and writes and
    // registers nothing.
    dlg.OnOk();
    ASSERT_EQ(h.messages.messages.size(), 1u);
    EXPECT_EQ(h.messages.messages[0].text, "同じキーが設定されている箇所があります");
    EXPECT_EQ(h.messages.messages[0].title, kTitleProgram);
    EXPECT_TRUE(h.written.empty());
    EXPECT_EQ(h.registers, 0);

    dlg.OnRevert();  // back to all empty: no duplicate
    // Revert sets every working value back to stored, here 0 for all rows.
    EXPECT_EQ(dlg.workingValue(0), 0u);
    dlg.OnOk();
    EXPECT_EQ(h.messages.messages.size(), 1u);
    EXPECT_EQ(h.registers, 1);
}

TEST(ChotkeyDlg, ChangeWithoutSelectionAndDisabledHotkeys) {
    Harness h;
    h.stored[0] = 0x41;
    // Hotkeys off: the constructor does not unregister, and reject later does not register.
    ChotkeyDlg dlg(h.stored, false, h.hooks(), h.messages);
    ExpectFixedFrame(dlg);
    // With no row selected OnChange has nowhere to put B, so row 0 keeps 0x41.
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
    // result() keeps its starting 0: Return neither accepted nor closed the dialog.
    EXPECT_EQ(dlg.result(), 0);
}

// A bare letter would be taken from every program on the desktop: "変更" refuses keys that
// type or edit without Ctrl, Alt or Shift and says why; function, media and keypad keys
// may stand alone.
TEST(ChotkeyDlg, KeysThatTypeNeedAModifierButFunctionMediaAndKeypadKeysStandAlone) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool accepted;
    };
    // name is the text the capture box must show; accepted says whether OnChange may store the key
    // in row 0.
    const Case cases[] = {
        {"R", Qt::Key_R, Qt::NoModifier, false},
        {"7", Qt::Key_7, Qt::NoModifier, false},
        {";", Qt::Key_Semicolon, Qt::NoModifier, false},
        {"Space", Qt::Key_Space, Qt::NoModifier, false},
        {"Left", Qt::Key_Left, Qt::NoModifier, false},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, false},
        {"Shift + R", Qt::Key_R, Qt::ShiftModifier, true},
        {"Ctrl + Space", Qt::Key_Space, Qt::ControlModifier, true},
        {"Alt + Left", Qt::Key_Left, Qt::AltModifier, true},
        {"F5", Qt::Key_F5, Qt::NoModifier, true},
        {"F24", Qt::Key_F24, Qt::NoModifier, true},
        {"Play/Pause", Qt::Key_MediaTogglePlayPause, Qt::NoModifier, true},
        {"Volume Up", Qt::Key_VolumeUp, Qt::NoModifier, true},
        {"Num 5", Qt::Key_5, Qt::KeypadModifier, true},
        {"Num +", Qt::Key_Plus, Qt::KeypadModifier, true},
        {"Pause", Qt::Key_Pause, Qt::NoModifier, true},
    };
    Harness h;
    ChotkeyDlg dlg(h.stored, false, h.hooks(), h.messages);
    const int height = dlg.height();
    for (const Case& c : cases) {
        // Starts each case from row 0's stored 0, so a non-zero working value afterwards means
        // this case was taken.
        dlg.OnRevert();
        Press(dlg.capture(), c.key, c.mods);
        EXPECT_EQ(dlg.capture()->text(), QString::fromUtf8(c.name)) << c.name;
        dlg.OnChange();
        EXPECT_EQ(dlg.workingValue(0) != 0, c.accepted) << c.name;
        EXPECT_EQ(dlg.refusal()->isVisibleTo(&dlg), !c.accepted) << c.name;
        if (!c.accepted) {
            // The reason quotes the key's own name and lists the modifiers that would make it
            // acceptable.
            EXPECT_TRUE(dlg.refusal()->text().contains(QStringLiteral("「%1」").arg(QString::fromUtf8(c.name))))
                << dlg.refusal()->text().toStdString();
            EXPECT_TRUE(dlg.refusal()->text().contains(QStringLiteral("Ctrl、Alt、Shift")));
            EXPECT_GT(dlg.height(), height) << "the reason gets room of its own";
        }
    }
    EXPECT_TRUE(h.messages.messages.empty());  // said in the dialog, no box
    // A stored bare key from an older version is kept as it is.
    h.stored[2] = 'R';
    dlg.OnRevert();
    // After revert nothing differs from stored, so the bare R is neither refused nor written.
    dlg.OnOk();
    EXPECT_TRUE(h.written.empty());
}

// A combination another program holds (or that this session cannot grab) is named in one
// message after OK, shown from the event loop rather than inside the button's click.
TEST(ChotkeyDlg, CombinationsThatCannotBeRegisteredAreNamedOnceAfterOk) {
    Harness h;
    h.stored[0] = (3u << 16) | 'S';          // Ctrl+Alt+S
    h.stored[4] = (6u << 16) | 0x75;         // Ctrl+Shift+F6
    h.stored[5] = (2u << 16) | 'R';          // Ctrl+R, registers fine
    // Rows 0 and 4 are reported as failed; row 5 is not, so it must not appear in the message.
    h.failing = {0, 4};
    ChotkeyDlg dlg(h.stored, true, h.hooks(), h.messages);
    dlg.OnOk();
    EXPECT_EQ(h.registers, 1);
    // Right after OK there is no message yet: it is queued for the event loop.
    EXPECT_TRUE(h.messages.messages.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(h.messages.messages.size(), 1u);
    const std::string& text = h.messages.messages[0].text;
    // rfind at position 0 tests that the text starts with this line: the failed rows in row order,
    // in the short form, joined by commas.
    EXPECT_EQ(text.rfind("ホットキーを登録できませんでした: Ctrl+Alt+S, Ctrl+Shift+F6\n", 0), 0u) << text;
    EXPECT_EQ(h.messages.messages[0].icon, MsgIcon::Warning);
    QCoreApplication::processEvents();
    // A second pass of the event loop adds nothing, so the message is shown once.
    EXPECT_EQ(h.messages.messages.size(), 1u);

    // Nothing failed, or hotkeys are off: no message.
    Harness quiet;
    quiet.stored[0] = (3u << 16) | 'S';
    ChotkeyDlg ok(quiet.stored, true, quiet.hooks(), quiet.messages);
    ok.OnOk();
    Harness off;
    off.failing = {0};
    ChotkeyDlg disabled(off.stored, false, off.hooks(), off.messages);
    disabled.OnOk();
    QCoreApplication::processEvents();
    EXPECT_TRUE(quiet.messages.messages.empty());
    EXPECT_TRUE(off.messages.messages.empty());
}

TEST(ChotkeyDlg, SaysWhenTheDesktopManagesTheKeys) {
    Harness h;
    ChotkeyDlg plain(h.stored, true, h.hooks(), h.messages);
    EXPECT_FALSE(plain.desktopNote()->isVisibleTo(&plain));
    ChotkeyDlg::Hooks hooks = h.hooks();
    hooks.managedByDesktop = true;
    ChotkeyDlg managed(h.stored, true, hooks, h.messages);
    EXPECT_TRUE(managed.desktopNote()->isVisibleTo(&managed));
    EXPECT_TRUE(managed.desktopNote()->text().contains(QStringLiteral("デスクトップが管理")));
    ExpectFixedFrame(managed);
}

}  // namespace
