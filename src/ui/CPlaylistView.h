#pragma once
// CPlaylistView: the skinned list window's content. Draws the song lines, the selection
// bar, the current song in its colour, the totals line and its own scroll thumb into a
// back buffer; selects, plays, scrolls (wheel, buttons with timer 10, thumb), reorders
// songs by dragging them (timer 11 scrolls while the cursor is outside the lines),
// moves its frame with the magnet to the main window, and runs the list commands. It
// listens to the playback controller's events for the current song and list changes.

#include <QFont>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdint>

#include "playback/PlaybackController.h"
#include "ui/PlayerContext.h"
#include "ui/WindowMath.h"

class CPlaylistView : public QWidget {
    Q_OBJECT
public:
    explicit CPlaylistView(PlayerContext& context, QWidget* parent = nullptr);
    ~CPlaylistView() override;

    // Loads the list image twice (skin and back buffer), the derived values and fonts.
    void ApplySkin();
    // Redraws the back buffer from `top`; `force` draws the thumb at its computed place
    // even where the cached place would be kept.
    void RefreshList(bool force);
    void ScrollUpOne();
    void ScrollDownOne();
    // Back to the empty display state: top 0, no selection row, no thumb cache, no drag.
    void ResetDisplay();
    // The next RefreshList computes the thumb from scratch.
    void ForgetThumb() { thumbTop_ = thumbBottom_ = -1; }
    void ShowCurrent();

    // A list command (32811 …, 32916/32917 Up/Down). False when it is not one.
    bool OnCommand(int commandId);

    // Left button at `pos` (window coordinates), as a single or a double click.
    void ListClick(const QPoint& pos, bool doubleClick);

    // --- state for tests and benchmarks -------------------------------------------------
    const QImage& backBuffer() const { return back_; }
    // The device pixel ratio the back buffer is drawn at; 0 follows the screen.
    qreal renderRatioOverride = 0;
    qreal RenderRatio() const;
    ListViewport& viewport() { return viewport_; }
    int32_t top() const { return viewport_.top; }
    void setTop(int32_t top) { viewport_.top = top; }
    int16_t selectionRow() const { return selectionRow_; }
    int32_t thumbTop() const { return thumbTop_; }
    int32_t thumbBottom() const { return thumbBottom_; }
    bool songDragActive() const { return songDrag_; }
    bool thumbDragActive() const { return thumbDrag_; }
    int32_t dropTarget() const { return dropTarget_; }
    uint8_t buttonRepeat() const { return buttonRepeat_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OnPlaybackEvent(const PlaybackEvent& event);
    PlaybackEvents::Subscription subscription_;
    void OnRightDown(const QPoint& pos, const QPoint& globalPos);
    void OnLeftUp();
    void WindowDragStep(const QPoint& pos);
    void SongDragStep(int y);
    void OutOfAreaStep(int y);
    void DrawDropLine(int y);
    void OnButtonRepeatTimer();
    void OnSongDragTimer();
    void MoveUp();
    void MoveDown();
    void Reorder(int commandId);
    void OpenTagEditor(int index, bool continuous, uint8_t page);
    int32_t RowAt(int y) const;

    PlayerContext& ctx_;
    QImage skinImage_;
    QImage back_;
    QFont lineFont_;
    QFont totalFont_;
    QTimer repeatTimer_;    // timer 10
    QTimer songDragTimer_;  // timer 11

    ListViewport viewport_;  // top and the visible line count
    int16_t selectionRow_ = -1;
    int32_t thumbTop_ = -1;
    int32_t thumbBottom_ = -1;
    bool windowDrag_ = false;
    QPoint dragAnchor_;
    uint8_t moveCounter_ = 3;
    bool thumbDrag_ = false;
    int32_t thumbLastY_ = 0;
    bool songDrag_ = false;
    int32_t dragSource_ = 0;
    int32_t dropTarget_ = 0;
    int32_t dragLastY_ = 0;
    uint8_t buttonRepeat_ = 0;
};
