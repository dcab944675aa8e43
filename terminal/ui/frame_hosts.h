// What the session file, the session and the data stream ask of the main window, answered
// by the frame: the session file's host and the terminal-window entries of the host peers.
#pragma once

#include "core/session_file_host.h"

class CMainFrame;

class CFrameSessionFileHost : public ISessionFileHost {
public:
    explicit CFrameSessionFileHost(CMainFrame& frame) : m_frame(frame) {}

    void SetupFrameForSessionType() override;
    void VirtualScreenOrigin(int& left, int& top) override;
    void ApplyPlacement(const WindowPlacement& wp) override;
    void UseDefaultFrameSize() override;
    bool CurrentPlacement(WindowPlacement& wp, bool fit) override;
    void RestartCursorBlink() override;
    void FitFontToWindow() override;
    void FitFrameToScreen() override;
    void RefreshView() override;
    void UpdateWindowTitle() override;
    void ShowMainWindow() override;
    bool LoadHotSpotSet(const std::string& name) override;
    bool HasShortcuts() override { return true; }
    std::string DescribeShortcutLocations() override;
    void ShowShortcutOptions(void* owner) override;
    void CreateSessionShortcuts(const std::string& path) override;

private:
    CMainFrame& m_frame;
};

// Installs the frame's entries of the host peers; RemoveFramePeers empties them again.
void InstallFramePeers(CMainFrame& frame);
void RemoveFramePeers();
