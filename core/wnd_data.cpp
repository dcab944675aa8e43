/*
 * Defines the live session record and a second record beside it.
 */
#include "core/wnd_data.h"

CWndData Wnd;
CWndData WndBackup;
