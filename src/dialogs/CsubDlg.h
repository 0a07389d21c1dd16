#pragma once
// The small dialog of three uses: list information (song count, total time and size),
// the list of song-text format tokens, and the seek dialog (a "minutes:seconds" position).

#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QGroupBox;

class CsubDlg : public QDialog {
    Q_OBJECT
public:
    enum Mode : uint8_t { kListInfo = 0, kFormatList = 1, kSeek = 2 };

    // The caller sets these before exec(): mode, and for seek mode the song length and
    // the elapsed time in seconds.
    uint8_t mode = kListInfo;
    int32_t songLength = 0;
    int32_t position = 0;
    // Seek mode: the edit's text; filled when the dialog opens, read back by OK.
    std::string positionText;
    // List-information mode: the totals of the song list.
    int32_t songCount = 0;
    int64_t totalSeconds = 0;
    int64_t totalKilobytes = 0;

    explicit CsubDlg(QWidget* parent = nullptr);

    // Shows or hides the controls and fills them for `mode` (called by exec/show).
    void Prepare();
    void accept() override;

    QLabel* infoLabel() const { return info_; }
    QLabel* lengthLabel() const { return length_; }
    QLineEdit* positionEdit() const { return edit_; }

    static std::string ListInfoText(int32_t songCount, int64_t totalSeconds, int64_t totalKilobytes);
    static std::string LengthText(int32_t songLength);
    static std::string PositionText(int32_t position);
    static const char* const kFormatListText;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLabel* info_ = nullptr;
    QGroupBox* group_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QLabel* length_ = nullptr;
    QLabel* unit_ = nullptr;
    QWidget* cancel_ = nullptr;
    bool prepared_ = false;
};
