#include "terminal/view_peers.h"

#include "core/wnd_data.h"
#include "host/session_peers.h"
#include "platform/ui_sink.h"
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

void ShowCursor(bool show)
{
    if (UiSink().IsUiThread())
        KeyboardView().DrawCursor(show);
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
}
