// Registry stores in a temporary folder: the user store under XDG_CONFIG_HOME and the
// machine store under ORVANE_MACHINE_CONFIG, writable or not.
#pragma once

#include "core/registry.h"
#include "core/wnd_data.h"

#include "../support/string_table_fixture.h"
#include "../support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadSourceStringTable());
        Wnd = CWndData{};
        ::setenv("HOME", m_dir.File("home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", m_dir.File("user").c_str(), 1);
        std::filesystem::create_directories(m_dir.File("machine"));
        m_dir.Write("blocker", "a file, so no folder can be made below it");
        SetMachineWritable(true);
    }
    void TearDown() override
    {
        ::unsetenv("ORVANE_MACHINE_CONFIG");
        ::unsetenv("XDG_CONFIG_HOME");
    }

    // An unwritable machine folder lies below a regular file: nothing can create it, not
    // even a superuser.
    void SetMachineWritable(bool writable)
    {
        ::setenv("ORVANE_MACHINE_CONFIG", m_dir.File(writable ? "machine" : "blocker/machine").c_str(), 1);
    }
    void WriteStore(RegScope scope, const std::string& text)
    {
        std::string dir = scope == RegScope::Machine ? "machine" : "user/orvane";
        std::filesystem::create_directories(m_dir.File(dir));
        m_dir.Write(dir + "/registry.ini", text);
    }
    std::string ReadStore(RegScope scope) const
    {
        return m_dir.Read(scope == RegScope::Machine ? "machine/registry.ini" : "user/orvane/registry.ini");
    }

    TempDir m_dir;
};

inline std::string Section(const std::string& key, const std::string& lines)
{
    return "[" + key + "]\r\n" + lines;
}
