// Installs the terminal view's and the keyboard's entries among the operations that host
// sessions call: the type-ahead ring, screen repaints, the cursor and the selection. Calls
// from a worker thread only post to the view. Called once at start-up.
#pragma once

void InstallViewPeers();
