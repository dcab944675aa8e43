#include "terminal/view_peers.h"

#include "core/wnd_data.h"
#include "host/session_peers.h"
#include "platform/ui_sink.h"
#include "terminal/hot_spot_run.h"
#include "terminal/hot_spots.h"
#include "terminal/keyboard_view.h"
#include "terminal/messages.h"
#include "terminal/oia.h"
#include "terminal/type_ahead.h"

namespace {

// The screen image is stale and the view repaints it once the message arrives.
void InvalidatePresentation()
{
    Wnd.bScreenBitmapValid = 0;
    UiSink().Post(UiTarget::View, WMU_REPAINT, 0, 0);
}

// On the UI thread the view acts at once; a worker thread posts the request to it.
void ShowCursor(bool show)
{
    if (UiSink().IsUiThread())
        KeyboardView().DrawCursor(show);
    else
        UiSink().Post(UiTarget::View, WMU_SHOW_CURSOR, 0, show ? 1 : 0);
}

void RedrawCursor()
{
    ShowCursor(true);
    UpdateOIA(OIA_CURSOR_POSITION);
}

void ClearSelection()
{
    if (UiSink().IsUiThread())
        KeyboardView().ClearSelection();
    else
        UiSink().Post(UiTarget::View, WMU_CLEAR_SELECTION);
}

} // namespace

void InstallViewPeers()
{
    HostPeers& p = Peers();
    p.ResetTypeAhead = ResetTypeAhead;
    p.InvalidatePresentation = InvalidatePresentation;
    p.ShowCursor = ShowCursor;
    p.RedrawCursor = RedrawCursor;
    p.ClearSelection = ClearSelection;
    p.ClearHotSpotsAndCrosshairs = [] {
        HotSpots().ClearHits();
        CancelHotSpotKeys();
    };
}
