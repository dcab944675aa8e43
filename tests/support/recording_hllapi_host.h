// The window side of a WinHLLAPI server for tests: it records what the server asks.
#pragma once

#include "automation/hllapi_server.h"

#include <string>
#include <vector>

class RecordingHllapiHost : public IHllapiHost {
public:
    void Watch(int fd, bool on) override
    {
        if (on)
            watched.push_back(fd);
    }
    void Tick(bool on) override { ticking = on; }
    void RunCommand(unsigned id) override { commands.push_back(id); }
    void CloseMainWindow() override { ++closes; }
    void Beep() override { ++beeps; }
    void CloseInterceptHeld(pid_t, std::uint32_t) override {}
    HllapiWindow Window() override { return {}; }
    void ChangeWindow(const HllapiWindowChange&) override {}
    void SetWindowName(bool, const std::string&) override {}

    std::vector<int> watched; // in the order the server asked
    bool ticking = false;
    std::vector<unsigned> commands;
    int closes = 0, beeps = 0;
};
