#pragma once
// Second page of the settings dialog ("タグ、ソフト関連"): tag editor options, the global
// hotkey switch, the file association boxes and the playback method.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;

class Cset2Dlg : public QWidget {
    Q_OBJECT
public:
    explicit Cset2Dlg(QWidget* parent = nullptr);

    QCheckBox* v2gamen = nullptr;
    QCheckBox* v1genre = nullptr;
    QCheckBox* backup = nullptr;
    QCheckBox* unsync = nullptr;
    QComboBox* writeMode = nullptr;
    QComboBox* legacy = nullptr;        // "自動", "CP932", "Latin-1", then text::SettingCodepages: the "legacy" setting
    QCheckBox* hotkeys = nullptr;       // "有効"
    QPushButton* hotkeySetup = nullptr;  // "設定"
    QCheckBox* mp3 = nullptr;           // ".MP3"
    QCheckBox* m3u = nullptr;           // ".M3U"
    QComboBox* method = nullptr;        // "MCI", "DirectShow", "VBMP3"
};
