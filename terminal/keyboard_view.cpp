/*
 * Keeps the current view in a pointer that is never null. The view is not owned, so it must be
 * uninstalled before it is destroyed.
 */
#include "terminal/keyboard_view.h"

namespace {

IKeyboardView g_noView;
IKeyboardView* g_view = &g_noView;

} // namespace

IKeyboardView& KeyboardView() { return *g_view; }

void SetKeyboardView(IKeyboardView* view) { g_view = view ? view : &g_noView; }
