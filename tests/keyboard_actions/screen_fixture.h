// A small connected LU-LU session on a 4 x 10 screen, with a recording host, UI sink and
// view, for the key actions and the dispatcher.
#pragma once

#include "core/wnd_data.h"
#include "host/code_page.h"
#include "host/presentation_space.h"
#include "platform/ui_sink.h"
#include "terminal/key_translation.h"
#include "terminal/keyboard_state.h"
#include "terminal/keyboard_view.h"
#include "terminal/messages.h"
#include "terminal/type_ahead.h"

#include "../support/null_session.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

// Stands in for the host session and reports success for each request. It holds a reference to the
// caller's vector, so that vector must outlive the session.
class RecordingSession : public NullSession {
public:
    using SentRecords = std::vector<std::vector<std::uint8_t>>;
    explicit RecordingSession(SentRecords& sent) : m_sent(sent) {}
    bool Send(const std::uint8_t* data, std::size_t length) override
    {
        // The bytes are copied, so the record stays readable after the sender reuses its buffer.
        m_sent.emplace_back(data, data + length);
        return true;
    }
    bool Attn() override
    {
        ++attns;
        return true;
    }
    // The argument is ignored; a test picks the answer through the nvt field.
    bool IsNVT(bool) override { return nvt; }
    bool SysReq() override
    {
        ++sysReqs;
        return true;
    }

    int attns = 0;
    int sysReqs = 0;
    bool nvt = false;

private:
    SentRecords& m_sent;
};

// Registers itself as the UI sink when built and clears the registration when destroyed. With two
// alive at once, the end of either would leave no sink registered.
class RecordingSink : public IUiSink {
public:
    RecordingSink() { SetUiSink(this); }
    ~RecordingSink() override { SetUiSink(nullptr); }
    // Just the target and message number are kept, so a test cannot check the two message
    // parameters here.
    void Post(UiTarget target, unsigned msg, std::uintptr_t, std::intptr_t) override { posts.push_back({target, msg}); }
    void StartTimer(UiTarget target, unsigned id, unsigned ms) override { timers.push_back({target, id, ms}); }
    void StopTimer(UiTarget, unsigned) override {}
    int MessageBox(const std::string&, const std::string&, unsigned, bool) override { return 0; }
    void Beep() override { ++beeps; }
    bool IsUiThread() const override { return true; }

    struct PostRecord {
        UiTarget target;
        unsigned msg;
    };
    struct TimerRecord {
        UiTarget target;
        unsigned id;
        unsigned ms;
    };
    // Type-ahead and macro steps asked of the frame.
    int Steps() const
    {
        int n = 0;
        // The comparison counts as 1 or 0, so n grows by one for each macro step message posted to
        // the frame.
        for (const PostRecord& p : posts)
            n += p.target == UiTarget::Frame && p.msg == WMU_MACRO_STEP;
        return n;
    }
    std::vector<PostRecord> posts;
    std::vector<TimerRecord> timers;
    int beeps = 0;
};

// Installs itself as the keyboard view for its lifetime, in the same way as the sink. Selection
// calls change the marked state that IsSelectionMarked reports, so code under test sees the effect
// of its own earlier calls.
class RecordingView : public IKeyboardView {
public:
    RecordingView() { SetKeyboardView(this); }
    ~RecordingView() override { SetKeyboardView(nullptr); }
    void DrawCursor(bool show) override { cursorShown = show; }
    void RedrawCells(const std::vector<std::uint8_t>& previous, std::uint32_t first, std::uint32_t count) override
    {
        // Takes a copy of the previous cell contents, which lets a test compare them after the
        // screen has changed again.
        redraws.push_back({previous, first, count});
    }
    void InvalidateScreen(bool now) override { invalidations.push_back(now); }
    bool IsSelectionMarked() const override { return marked; }
    void ClearSelection() override
    {
        marked = false;
        ++clears;
    }
    void MarkSelection(std::uint32_t from, std::uint32_t to) override
    {
        marked = true;
        markFrom = from;
        markTo = to;
    }
    void MoveCrosshairs() override
    {
        // The hook lets a test run code in the middle of a key action. It is checked first because
        // calling an empty std::function throws.
        if (onMove)
            onMove();
    }

    struct Redraw {
        std::vector<std::uint8_t> previous;
        std::uint32_t first;
        std::uint32_t count;
    };
    std::vector<Redraw> redraws;
    std::vector<bool> invalidations;
    bool cursorShown = false;
    bool marked = false;
    std::uint32_t markFrom = 0, markTo = 0;
    int clears = 0;
    std::function<void()> onMove;
};

// Screen of 4 rows x 10 columns:
//   0 protected "USER:" 1-5 | 6 unprotected 7-14 (8 cells, into row 1)
//   15 protected "PW:" 16-18 | 19 unprotected 20-27 | 28 protected numeric (auto-skip)
//   29 unprotected numeric 30-37 | 38 protected 39 (wraps to 0)
class ScreenTest : public ::testing::Test {
protected:
    // FA_SKIP is FA_PROT and FA_NUM together: 0x20 | 0x10 = 0x30.
    enum : std::uint8_t { FA_PROT = 0x20, FA_UNPROT = 0x00, FA_NUM = 0x10, FA_SKIP = 0x30 };

    void SetUp() override
    {
        // Wnd is reset before the mutexes are created, as a later reset would overwrite their
        // handles.
        Wnd = CWndData();
        Wnd.hHostUpdateMutex = CreateMutexHandle();
        Wnd.hPaintMutex = CreateMutexHandle();
        Wnd.nSessionType = 2;
        Wnd.nConnection = 1;
        Wnd.nKeyboardType = kKeyboard101;
        Wnd.bBeepEnable = 1;
        KeyState = KeyboardState();
        LoadKeyboardMap(true);
        SelectCodePage(CodePageFromCCSID(37));
        session.m_nConnectionState = CS_CONNECTED;
        SetSessionState(SS_LU_LU);
        Session = &session;
        // A failed ASSERT here leaves SetUp at once, and the test body is then not run. The size
        // gives 40 cells, addresses 0 to 39.
        ASSERT_TRUE(PS.Resize(4, 10));
        PS.Clear(false);
        Field(0, FA_PROT, "USER:");
        Field(6, FA_UNPROT, "");
        Field(15, FA_PROT, "PW:");
        Field(19, FA_UNPROT, "");
        Field(28, FA_SKIP, "");
        Field(29, FA_NUM, "");
        Field(38, FA_PROT, "");
        // Runs after the last field, because Field writes straight into the cell arrays.
        PS.UpdateFlags();
        // Address 7 is the first cell of the unprotected field whose attribute sits at 6, so tests
        // start where typing is allowed.
        PS.m_nCursor = 7;
        ResetTypeAhead(1000);
    }
    void TearDown() override
    {
        // The global pointer is cleared while the session member still exists, so it never points
        // at a destroyed object.
        Session = nullptr;
        CloseMutexHandle(Wnd.hHostUpdateMutex);
        CloseMutexHandle(Wnd.hPaintMutex);
        // The reset comes after both handles are closed; done earlier, it would lose them.
        Wnd = CWndData();
    }

    void SetSessionState(std::uint32_t state)
    {
        session.m_nSessionState = state;
    }
    RecordingSession::SentRecords& Sent() { return sent; }

    // Places a field attribute at fa and the text right behind it. The field has no stored length:
    // it runs up to the next attribute, so Field(6, ...) covers 7 to 14 because the next one is at
    // 15.
    static void Field(std::uint32_t fa, std::uint8_t attr, const std::string& text)
    {
        CellAttr a = CPresentationSpace::DefaultAttr();
        CPresentationSpace::FieldAttributeToAttr(a, attr);
        a.nAttr |= ATTR_FIELD;
        PS.m_pAttrs[fa] = a;
        Put(fa + 1, text);
    }
    static void Put(std::uint32_t address, const std::string& text)
    {
        // Addresses wrap at the screen size, so on 40 cells the character after address 39 lands
        // at 0. Characters are stored as given, without code page translation.
        for (char c : text)
            PS.m_pChars[address++ % PS.m_nSize] = static_cast<std::uint8_t>(c);
    }
    // The characters of `count` cells from `address`, nulls shown as '_'.
    static std::string Text(std::uint32_t address, std::uint32_t count)
    {
        std::string s;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t c = PS.m_pChars[(address + i) % PS.m_nSize];
            s += c ? static_cast<char>(c) : '_';
        }
        return s;
    }
    static bool Modified(std::uint32_t fa) { return (PS.m_pAttrs[fa].nAttr & ATTR_MDT) != 0; }

    // Declared before session, which keeps a reference to it. Members are destroyed in reverse
    // order, so the vector outlives the session.
    RecordingSession::SentRecords sent;
    RecordingSession session{sent}; // the data stream's host session from its construction
    // The sink and the view register themselves while the fixture is constructed, before SetUp
    // runs, and are removed after TearDown.
    RecordingSink sink;
    RecordingView view;
};
