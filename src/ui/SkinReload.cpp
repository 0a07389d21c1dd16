/*
 * Reloads the skin named in the settings and reapplies it to both windows. It sets the list
 * position under the main window before either window is resized or redrawn.
 */
#include "ui/SkinReload.h"

#include "platform/Settings.h"
#include "ui/CPlayerView.h"
#include "ui/CPlaylistView.h"
#include "ui/ListwindowFrm.h"
#include "ui/PlayerContext.h"
#include "ui/SkinLayout.h"

void ReloadSkin(PlayerContext& ctx) {
    Settings& st = ctx.settings;
    LoadSkin(ctx.skin, st.skin, ctx.dataFolder, ctx.messages);
    st.listwindowx = st.mainwindowx;
    st.listwindowy = st.mainwindowy + ctx.skin.mainHeight;
    if (ctx.playerView) {
        ctx.playerView->ApplySkin();
        QWidget* frame = ctx.playerView->window();
        // A separate top-level frame around the view is fixed to the view's new size.
        if (frame != ctx.playerView) frame->setFixedSize(ctx.playerView->size());
    }
    if (ctx.listFrame) {
        ctx.listFrame->move(st.listwindowx, st.listwindowy);
        ctx.listFrame->view()->ApplySkin();
        ctx.listFrame->ApplySkinSize();
    }
    if (ctx.playerView) ctx.playerView->RefreshPlayer();
    if (ctx.listView) ctx.listView->RefreshList(true);
}
