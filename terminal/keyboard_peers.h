// Installs the keyboard's entries among the operations that host sessions call: emptying
// the type-ahead ring at session start and disconnect. Called once at start-up.
#pragma once

void InstallKeyboardPeers();
