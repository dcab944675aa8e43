// What the frame and the view implement to receive the UI sink's traffic. The sink calls
// these on the user-interface thread, in the order things were posted. A receiver removes
// itself (CQtUiSink::SetReceiver with nullptr) before it is destroyed.
#pragma once

#include <cstdint>

class IUiReceiver {
public:
    virtual ~IUiReceiver() = default;
    virtual void ReceivePrivateMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // Starts (or restarts) and stops the window timer `id`.
    virtual void StartTimer(unsigned id, unsigned milliseconds) = 0;
    virtual void StopTimer(unsigned id) = 0;
};
