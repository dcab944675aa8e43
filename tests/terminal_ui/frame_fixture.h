// A main frame on the offscreen platform with the real resource file and a fake policy store.
#pragma once

#include "core/ui/qt_ui_sink.h"
#include "core/wnd_data.h"
#include "platform/string_table.h"
#include "terminal/color_scheme.h"
#include "terminal/ui/main_frame.h"

#include "../support/resource_file.h"
#include "../support/temp_dir.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QResource>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <set>

inline std::set<int>& DisabledPolicies()
{
    static std::set<int> codes;
    return codes;
}

inline bool FakePolicy(int code) { return DisabledPolicies().count(code) != 0; }

// Answers the next message box with `button` once it is up.
inline void AnswerNextBox(QMessageBox::StandardButton button)
{
    QTimer::singleShot(0, [button] {
        const bool up = QTest::qWaitFor(
            [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }, 5000);
        if (auto* box = up ? qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) : nullptr)
            box->button(button)->click();
    });
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadResourceFile());
        Wnd = CWndData{};
        Wnd.nSessionType = 2;
        Wnd.nCharHeight = 20;
        Wnd.nCharWidth = 10;
        SetText(Wnd.szScreenFontName, "Quillmark Orvane");
        SetText(Wnd.szOIAFontName, "Quillmark Orvane OIA");
        Wnd.nScreenFontWeight = 400;
        Wnd.bShowToolBar = Wnd.bShowStatusBar = 1;
        SetDefaultColors(Wnd.ColorScheme);
        DisabledPolicies().clear();
        sink = std::make_unique<CQtUiSink>();
        frame = std::make_unique<CMainFrame>(FakePolicy);
    }
    void TearDown() override
    {
        frame.reset();
        QApplication::processEvents();
        sink.reset();
        DisabledPolicies().clear();
        delete[] Wnd.pPrinterDevMode; // owned by the record; a loaded session file makes them
        delete[] Wnd.pPrintScreenDevMode;
        Wnd = CWndData{};
    }

    void ShowFrame()
    {
        frame->resize(900, 700);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }

    // A session file of this program in `dir` as the current one, the frame shown at `size`.
    std::string ShowWithSessionFile(const TempDir& dir, QSize size)
    {
        const std::string file = dir.Write("Host.dcnf", "[Version]\r\nSoftware=Orvane\r\n");
        SetText(Wnd.szSessionFile, file);
        ShowFrame();
        frame->resize(size);
        QApplication::processEvents();
        return file;
    }

    std::unique_ptr<CQtUiSink> sink;
    std::unique_ptr<CMainFrame> frame;
};
