/*
 * Checks the start-up switch that turns tracing on from the registry value Trace. The fixture
 * keeps the machine store unwritable, so the switch is read and rewritten in the user store, and
 * it sends the log files to a temporary state folder. When tracing starts, the switch is set back
 * to No, so it acts for one start only.
 */
#include "core/trace_switch.h"

#include "core/audit_log.h"
#include "host/session_trace_files.h"
#include "registry_fixture.h"

namespace {

class TraceSwitchTest : public RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        SetMachineWritable(false);
        ::setenv("XDG_STATE_HOME", m_dir.File("state").c_str(), 1);
        InitAuditLock();
        ResetAuditFileName();
    }
    void TearDown() override
    {
        CloseAuditFile();
        ::unsetenv("XDG_STATE_HOME");
        RegistryTest::TearDown();
    }
    bool LogExists() const { return std::filesystem::exists(m_dir.File("state/orvane/orvane.dbg")); }
};

TEST_F(TraceSwitchTest, ActsOnceAndIsRewrittenAsNo)
{
    // Only on and yes count, whatever their case; true and 1 do not.
    const std::pair<const char*, bool> cases[] = {
        {"on", true}, {"ON", true}, {"Yes", true}, {"No", false}, {"true", false}, {"1", false}, {"", false}};
    for (const auto& [value, traced] : cases) {
        std::filesystem::remove_all(m_dir.File("state"));
        WriteStore(RegScope::User, Section(kParametersKey, std::string("Trace=") + value + "\r\n"));
        Wnd.bTrace = 0;
        CheckRegistryTraceSwitch();
        // Both files are closed before the next row deletes their folder.
        CloseAuditFile();
        CloseTraceFile();
        EXPECT_EQ(Wnd.bTrace, traced) << value;
        EXPECT_EQ(LogExists(), traced) << value;
        EXPECT_EQ(std::filesystem::exists(m_dir.File("state/orvane/orvane.trc")), traced) << value;
        const bool rewritten = ReadStore(RegScope::User).find("Trace=No\r\n") != std::string::npos;
        // A value that starts no trace is left alone; the No row matches only because it was
        // stored that way.
        EXPECT_EQ(rewritten, traced || std::string(value) == "No") << value;
    }
}

TEST_F(TraceSwitchTest, SessionFileTraceAlsoRewritesTheSwitch)
{
    WriteStore(RegScope::User, Section(kParametersKey, "Trace=off\r\n"));
    // Tracing is already on, so the registry's off does not stop it.
    Wnd.bTrace = 1;
    CheckRegistryTraceSwitch();
    EXPECT_TRUE(LogExists());
    EXPECT_NE(ReadStore(RegScope::User).find("Trace=No\r\n"), std::string::npos);
}

TEST_F(TraceSwitchTest, NoRegistryKeyMeansNoTrace)
{
    Wnd.bTrace = 0;
    CheckRegistryTraceSwitch();
    EXPECT_EQ(Wnd.bTrace, 0);
    EXPECT_FALSE(LogExists());
}

} // namespace
