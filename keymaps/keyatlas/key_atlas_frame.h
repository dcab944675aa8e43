// The viewer's fixed frame: 615 x 240 at the bottom-right corner of the work area, no menu,
// the keyboard window as its client.
#pragma once

#include "keymaps/map_command_line.h"

#include <QMainWindow>

class CKeyboardViewWnd;

class CKeyAtlasFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CKeyAtlasFrame(const MapCommandLine& args);

private:
    CKeyboardViewWnd* m_pView;
};
