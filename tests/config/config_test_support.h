// Shared fixture of the configuration tests: a clean session record with a user folder in
// a temporary directory, and a UI sink that records message boxes and answers them.
#pragma once

#include "core/session_file.h"
#include "core/wnd_data.h"
#include "platform/ui_sink.h"

#include "../support/string_table_fixture.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

class RecordingSink : public IUiSink {
public:
    void Post(UiTarget, unsigned, std::uintptr_t, std::intptr_t) override {}
    void StartTimer(UiTarget, unsigned, unsigned) override {}
    void StopTimer(UiTarget, unsigned) override {}
    int MessageBox(const std::string& text, const std::string&, unsigned type, bool) override
    {
        texts.push_back(text);
        types.push_back(type);
        return answer;
    }
    void Beep() override {}
    bool IsUiThread() const override { return true; }

    std::vector<std::string> texts;
    std::vector<unsigned> types;
    int answer = IDOK;
};

inline void FreeDevModes(CWndData& w)
{
    delete[] w.pPrinterDevMode;
    delete[] w.pPrintScreenDevMode;
    w.pPrinterDevMode = w.pPrintScreenDevMode = nullptr;
}

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadSourceStringTable());
        FreeDevModes(Wnd);
        Wnd = CWndData();
        Wnd.strUserDir = dir.path().string() + "/";
        Wnd.strOverrideDir = dir.File("admin") + "/";
        // registry stores inside the temporary folder
        ::setenv("HOME", dir.File("home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
        ::setenv("ORVANE_MACHINE_CONFIG", dir.File("machine").c_str(), 1);
        SetUiSink(&sink);
    }
    void TearDown() override
    {
        SetUiSink(nullptr);
        ::unsetenv("ORVANE_MACHINE_CONFIG");
        ::unsetenv("XDG_CONFIG_HOME");
        FreeDevModes(Wnd);
        Wnd = CWndData();
    }

    // The message boxes shown so far, joined by lines.
    std::string Shown() const
    {
        std::string all;
        for (const auto& t : sink.texts)
            all += t + "\n";
        return all;
    }

    TempDir dir;
    RecordingSink sink;
};
