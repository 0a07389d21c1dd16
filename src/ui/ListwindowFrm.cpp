/*
 * Builds the list window around its single view. It registers itself in the context, creates the
 * view at the origin as its focus proxy, skins the view, takes the size from the skin, moves to
 * the stored position and draws the list once.
 */
#include "ui/ListwindowFrm.h"

#include <algorithm>

#include "platform/Settings.h"
#include "ui/CPlaylistView.h"
#include "ui/SkinLayout.h"

ListwindowFrm::ListwindowFrm(PlayerContext& context, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), ctx_(context) {
    ctx_.listFrame = this;
    setWindowTitle(QStringLiteral("listwindow"));
    view_ = new CPlaylistView(ctx_, this);
    view_->move(0, 0);
    setFocusProxy(view_);
    view_->ApplySkin();
    ApplySkinSize();
    move(ctx_.settings.listwindowx, ctx_.settings.listwindowy);
    view_->RefreshList(false);
}

void ListwindowFrm::ApplySkinSize() {
    // A skin may give a width or height of 0, which ReadSkinIni accepts, so both are raised to at
    // least one pixel. The view then gets the same fixed size.
    setFixedSize(std::max(ctx_.skin.listWidth, 1), std::max(ctx_.skin.listHeight, 1));
    view_->setFixedSize(size());
}
