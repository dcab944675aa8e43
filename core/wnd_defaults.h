// The reset of the session record to the values of a fresh record.
#pragma once

// Start-up passes false: the two process-wide locks are created. The new-session wizard
// passes true: the locks, the bar handles and the SNA binding stay in force.
void InitWndDefaults(bool bNewSession);

// Frees the printer and print-screen device-mode blocks of Wnd.
void FreeDevModeBlocks();
