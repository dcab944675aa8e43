// A shown main frame whose view paints a 24 x 80 screen of a connected LU-LU session.
#pragma once

#include "../terminal_ui/frame_fixture.h"

#include "host/presentation_space.h"
#include "platform/mutex.h"
#include "terminal/color_scheme.h"
#include "terminal/ui/cell_painter.h"
#include "terminal/ui/screen_fonts.h"
#include "terminal/ui/screen_painter.h"

#include "../support/null_session.h"

// Accepts whatever is sent and keeps a copy of each message, so a test can check the exact bytes a
// key or click produced without a host.
class QuietSession : public NullSession {
public:
    bool Send(const std::uint8_t* data, std::size_t length) override
    {
        sent.emplace_back(data, data + length);
        return true;
    }

    std::vector<std::vector<std::uint8_t>> sent;
};

// Sets up the globals that painting reads: mutexes, session, presentation space, fonts and cell
// metrics. Derived fixtures call this SetUp first and then add their own fields or show the frame.
class ViewPaintTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Wnd.hPaintMutex = CreateMutexHandle();
        Wnd.hHostUpdateMutex = CreateMutexHandle();
        session.m_nConnectionState = CS_CONNECTED;
        session.m_nSessionState = SS_LU_LU;
        Session = &session;
        ASSERT_TRUE(PS.Resize(24, 80));
        PS.Clear(false);
        PS.UpdateFlags();
        ASSERT_TRUE(CreateScreenFont());
        CreateAPLFont();
        CreateOIAFont();
        // Runs after the fonts exist; cell then copies the resulting metrics, height before width.
        UpdateCellMetrics();
        cell = {Wnd.nCharHeight, Wnd.nCharWidth};
    }
    void TearDown() override
    {
        // Session points at a member of this fixture, so it is cleared before that member is
        // destroyed.
        Session = nullptr;
        CloseMutexHandle(Wnd.hPaintMutex);
        CloseMutexHandle(Wnd.hHostUpdateMutex);
        FrameTest::TearDown();
    }

    QImage Render()
    {
        const PixelSize size = ScreenPixelSize(24, 80, cell);
        QImage img(size.width, size.height, QImage::Format_RGB32);
        Wnd.bScreenBitmapValid = 0;
        RenderScreenBitmap(img, cell, {ScreenFonts().screen, ScreenFonts().apl});
        return img;
    }
    QColor Background() const { return ColorFromRef(Wnd.ColorScheme.words[kBackground]); }

    // Whether every pixel of the cell shows the background.
    bool CellIsBlank(const QImage& img, std::uint32_t address)
    {
        // Address 85 is column 5 of row 1. The fixed 80 limits this helper to screens 80 columns
        // wide.
        QPoint xy = CellOrigin(address % 80, address / 80, cell);
        for (int y = 0; y < cell.height; ++y)
            for (int x = 0; x < cell.width; ++x)
                if (img.pixelColor(xy.x() + x, xy.y() + y) != Background())
                    return false;
        return true;
    }

    // Turns the cell at fa into a field attribute, replacing all its former attributes. Follow a
    // batch of these with PS.UpdateFlags(), as the tests do.
    static void Field(std::uint32_t fa, std::uint8_t attr)
    {
        CellAttr a = CPresentationSpace::DefaultAttr();
        CPresentationSpace::FieldAttributeToAttr(a, attr);
        a.nAttr |= ATTR_FIELD;
        PS.m_pAttrs[fa] = a;
    }
    // Stores the bytes as they are, without code page conversion, and leaves the attributes alone.
    // Text runs on into the next row, and must end within the screen.
    static void Put(std::uint32_t address, const char* text)
    {
        for (; *text; ++text)
            PS.m_pChars[address++] = static_cast<std::uint8_t>(*text);
    }

    QuietSession session;
    CellSize cell;
};
