// The print-screen command of the main frame: the screen, or the marked selection, to the
// print-screen file or printer, under the wait cursor.
#pragma once

void DoPrintScreen();
