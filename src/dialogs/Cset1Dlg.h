#pragma once
// First page of the settings dialog ("プレイヤー関連"): tray, taskbar, M3U paths, topmost,
// duplicate rule, start-up list, song-text format and skin. It only shows values; the
// settings dialog reads, writes and applies them.

#include <QWidget>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class Cset1Dlg : public QWidget {
    Q_OBJECT
public:
    Cset1Dlg(uint8_t& pageEnterMarker, QWidget* parent = nullptr);

    // Enables the start-folder edit, "参照" and "サブフォルダを含む" with the folder choice.
    void UpdateStartFolderControls();

    QCheckBox* tray = nullptr;          // "タスクトレイ"
    QCheckBox* taskbar = nullptr;       // "タスクバー"
    QCheckBox* m3uRelative = nullptr;   // "m3uファイルを相対パスで作成する"
    QCheckBox* topmost = nullptr;       // "プレイヤーを常に最前面に表示する"
    QCheckBox* notify = nullptr;        // "曲の開始をデスクトップに通知する"
    QRadioButton* dupNone = nullptr;    // "なし"
    QRadioButton* dupPath = nullptr;    // "同じファイルパス"
    QRadioButton* dupName = nullptr;    // "同じファイル名"
    QRadioButton* startNone = nullptr;  // "なし"
    QRadioButton* startLast = nullptr;  // "前回終了時のリスト"
    QRadioButton* startFolder = nullptr;  // "指定したフォルダ"
    QCheckBox* subfolders = nullptr;    // "サブフォルダを含む"
    QLineEdit* folderEdit = nullptr;
    QPushButton* browse = nullptr;      // "参照"
    QLineEdit* formatEdit = nullptr;
    QPushButton* formatDefault = nullptr;  // "デフォルト"
    QPushButton* formatList = nullptr;     // "書式一覧"
    QComboBox* skin = nullptr;
    // "言語": 自動 / 日本語 / English; the index is the stored value of "language".
    QComboBox* language = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    uint8_t& pageEnterMarker_;
};
