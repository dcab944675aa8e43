#include "core/print_job_state.h"

#include "core/wnd_data.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The printer thread and the status bar change the state at once: no change is lost.
TEST(PrintJobState, ConcurrentUpdatesAreEachOneStep)
{
    SetPrintJobState(0);
    constexpr int kSteps = 20000;
    auto count = [] {
        for (int k = 0; k < kSteps; ++k)
            UpdatePrintJobState([](int state) { return state + 1; });
    };
    std::thread printer(count), statusBar(count);
    printer.join();
    statusBar.join();
    EXPECT_EQ(PrintJobState(), 2 * kSteps);
    EXPECT_EQ(Wnd.nPrintJobState, 2 * kSteps);
    EXPECT_EQ(UpdatePrintJobState([](int) { return 4; }), 4);
    SetPrintJobState(0);
}

} // namespace
