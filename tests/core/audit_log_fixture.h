// A fresh session record with tracing on and the state folder in a temporary folder.
#pragma once

#include "core/audit_log.h"
#include "core/version_info.h"
#include "core/wnd_data.h"

#include "../support/string_table_fixture.h"
#include "../support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>

// Sends the audit log into a temporary folder through XDG_STATE_HOME and starts each test from a
// clean global record with tracing on.
class TracingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadSourceStringTable());
        Wnd = CWndData{};
        Wnd.bTrace = 1;
        Wnd.nAuditFileMax = 1024000;
        szProductVersion = "9.8.7";
        ::setenv("XDG_STATE_HOME", (m_dir.path() / "state").c_str(), 1);
        // Needed before any line is written, because lines are dropped while the lock does not
        // exist.
        InitAuditLock();
    }
    void TearDown() override
    {
        // Closes the log while its temporary folder still exists; m_dir is destroyed only after
        // TearDown.
        CloseAuditFile();
        ::unsetenv("XDG_STATE_HOME");
    }

    std::string LogPath(const std::string& name = "orvane.dbg") const
    {
        return (m_dir.path() / "state" / "orvane" / name).string();
    }
    std::string ReadLog(const std::string& name = "orvane.dbg") const
    {
        return m_dir.Read("state/orvane/" + name);
    }

    TempDir m_dir;
};
