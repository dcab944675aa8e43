/*
 * Drives the keyboard model with a small hand-built map and a fake window, and checks its state,
 * the rectangles it asks to repaint and the drawing steps it returns. Load reads the file; pointer
 * moves then poll the window for the buttons and switch a drag state, which sets or clears
 * highlight flags on keys, while a press on a shift key changes the shown state. Highlight changes
 * add to the window's update region, which tests reset before an action to see just what that
 * action added.
 */
#include "keymaps/keyboard_model.h"

#include "platform/string_table.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class FakeWindow : public IKeyboardWindow {
public:
    CUpdateRegion& UpdateRegion() override { return region; }
    void ShowArrowCursor() override { ++arrows; }
    void StartAnimation() override { ++animation; }
    void StopAnimation() override { --animation; }
    bool LeftButton() const override { return left; }
    bool RightButton() const override { return right; }

    CUpdateRegion region;
    int arrows = 0;
    // Start adds one and stop takes one away, so the value is 1 while the animation runs; a second
    // start would show as 2 and an unmatched stop as -1.
    int animation = 0;
    bool left = false;
    bool right = false;
};

KeyFace Face(const KeyRect& r, std::uint32_t code) { return {r, 0, 1, code, 0}; }

// Keys on the picture (model coordinates add 10 + origin (0, 5): +10, +15):
//   0 "A"     (0,0)-(30,20)   remapped in state 0 only
//   1 "B"     (40,0)-(70,20)  remapped in state 1 only
//   2 "Shift" (0,30)-(40,50)  current code 0x10, shift key 0 selects state 1
//   3 "C"     (80,0)-(110,20) remapped, face half its size (drawn centred)
//   4 "Ctrl"  (50,30)-(90,50) current code 0x11, shift key 1 selects state 2
std::string TestMap()
{
    KeyMapText t(5, 3, 2, "Test map");
    t.AddKey(0, "A", {0, 0, 30, 20}, 0x1E);
    t.AddKeyState(0, 0, Face({0, 0, 30, 20}, 0x41), Face({0, 0, 30, 20}, 0xF1));
    t.AddKeyState(0, 1, Face({0, 100, 30, 120}, 0x41), Face({0, 100, 30, 120}, 0x41));
    t.AddKeyState(0, 2, Face({0, 200, 30, 220}, 0x41), Face({0, 200, 30, 220}, 0x41));
    t.AddKey(1, "B", {40, 0, 70, 20}, 0x30);
    t.AddKeyState(1, 0, Face({40, 0, 70, 20}, 0x42), Face({40, 0, 70, 20}, 0x42));
    t.AddKeyState(1, 1, Face({40, 100, 70, 120}, 0x42), Face({40, 100, 70, 120}, 0xF2));
    t.AddKeyState(1, 2, Face({40, 200, 70, 220}, 0x42), Face({40, 200, 70, 220}, 0x42));
    t.AddKey(2, "Shift", {0, 30, 40, 50}, 0x2A);
    t.AddKey(3, "C", {80, 0, 110, 20}, 0x2E);
    t.AddKeyState(3, 0, Face({80, 0, 95, 10}, 0x43), Face({80, 0, 95, 10}, 0xF3));
    t.AddKey(4, "Ctrl", {50, 30, 90, 50}, 0x1D);
    for (std::uint32_t s = 0; s < 3; ++s) {
        t.AddKeyState(2, s, Face({0, 30, 40, 50}, 0x10), Face({0, 30, 40, 50}, 0x10));
        t.AddKeyState(4, s, Face({50, 30, 90, 50}, 0x11), Face({50, 30, 90, 50}, 0x11));
    }
    // A key acts as a shift key through its current code: 0x10 here matches key 2, and 0x11 below
    // matches key 4.
    t.AddShiftKey(0, 0x10, 1);
    t.AddShiftKey(1, 0x11, 2);
    return t.Text();
}

// Centre of key i in model coordinates.
struct Point {
    int x, y;
};
constexpr Point kA{25, 25}, kB{65, 25}, kShift{30, 55}, kC{105, 25}, kCtrl{80, 55}, kNone{300, 300};

class KeyboardModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadStringTable("1\tNormal\n2\tShift\n3\tCtrl\n4\tState 4\n"));
        path = dir.Write("test.kmp", TestMap());
        model.Load(path);
    }
    TempDir dir;
    std::string path;
    FakeWindow window;
    // Declared after the window because its initialiser takes the window by reference and members
    // are built in declaration order; it is also destroyed first.
    CKeyMapModel model{window};
};

TEST_F(KeyboardModelTest, ReadsKeysMovedByOriginAndMargin)
{
    ASSERT_EQ(model.Keys().size(), 5u);
    EXPECT_EQ(model.Keys()[0].Rect(), (KeyRect{10, 15, 40, 35}));
    EXPECT_EQ(model.Keys()[3].Rect(), (KeyRect{90, 15, 120, 35}));
    // The keys span (10,15) to (120,65), and a margin of 10 on each side gives this box.
    EXPECT_EQ(model.BoundingBox(), (KeyRect{0, 5, 130, 75}));
    EXPECT_EQ(model.Title(), "Test map");
    EXPECT_EQ(model.GetStateName(), "Normal");
    EXPECT_EQ(model.HitTest(kA.x, kA.y), 0);
    EXPECT_EQ(model.HitTest(40, 20), -1); // the right edge lies outside
    EXPECT_EQ(model.HitTest(kNone.x, kNone.y), -1);
    EXPECT_TRUE(model.Keys()[0].IsRemapped());
    EXPECT_FALSE(model.Keys()[1].IsRemapped());
}

TEST_F(KeyboardModelTest, ShiftKeysToggleAndSwitchStates)
{
    // The rows build on one another: each click starts from the state the row before left.
    // Clicking the key of the shown state returns to state 0, while Ctrl clicked in state 1 goes
    // straight to state 2.
    struct Case {
        Point click;
        int result;
        std::uint32_t state;
        const char* name;
    };
    const Case cases[] = {
        {kNone, 0, 0, "Normal"}, {kShift, 1, 1, "Shift"}, {kShift, 1, 0, "Normal"},
        {kShift, 1, 1, "Shift"}, {kCtrl, 1, 2, "Ctrl"},   {kCtrl, 1, 0, "Normal"},
    };
    for (const Case& c : cases) {
        window.region.Reset();
        EXPECT_EQ(model.OnButtonDown(c.click.x, c.click.y), c.result);
        EXPECT_EQ(model.ShownState(), c.state);
        EXPECT_EQ(model.GetStateName(), c.name);
        if (c.result == 1) {
            // Point (0,5) is the box's top-left corner, where no key lies, so it is in the region
            // only if more than the clicked key was added.
            EXPECT_TRUE(window.region.Contains(0, 5)) << "the whole keyboard repaints";
        }
    }
    model.SetShiftState(1);
    EXPECT_FALSE(model.Keys()[0].IsRemapped());
    EXPECT_TRUE(model.Keys()[1].IsRemapped());
}

// One pointer event: where, which buttons, and what holds afterwards.
struct Step {
    Point at;
    bool left, right;
    int state;
    std::set<int> green, enlarged, animated;
    int animation;
};

// All steps run on one model, so each row depends on the state left by the row before. The buttons
// are set before the move because OnMouseMove receives only coordinates and the model asks the
// window for the rest.
void RunSteps(const std::vector<Step>& steps)
{
    TempDir dir;
    ASSERT_TRUE(LoadStringTable("1\tNormal\n2\tShift\n3\tCtrl\n4\tState 4\n"));
    FakeWindow window;
    CKeyMapModel model(window);
    model.Load(dir.Write("m.kmp", TestMap()));
    int n = 0;
    for (const Step& s : steps) {
        window.left = s.left;
        window.right = s.right;
        EXPECT_TRUE(model.OnMouseMove(s.at.x, s.at.y));
        auto flagged = [&](int type) {
            std::set<int> out;
            for (std::size_t i = 0; i < model.Keys().size(); ++i)
                if (model.Keys()[i].HighlightFlag(type))
                    out.insert(static_cast<int>(i));
            return out;
        };
        EXPECT_EQ(model.DragState(), s.state) << "step " << n;
        EXPECT_EQ(flagged(HL_GREEN), s.green) << "step " << n;
        EXPECT_EQ(flagged(HL_ENLARGED), s.enlarged) << "step " << n;
        EXPECT_EQ(flagged(HL_PATTERN2), s.animated) << "step " << n;
        EXPECT_EQ(window.animation, s.animation) << "step " << n;
        ++n;
    }
}

// Moving from A to C keeps the drag state but shifts the green flag from key 0 to key 3 in the
// same event. B has no changed code in state 0, so it drops the frame and the model goes idle.
TEST(KeyMapModelStates, GreenFrameFollowsThePointerFromKeyToKey)
{
    RunSteps({
        {kA, false, false, DRAG_OVER_REMAPPED, {0}, {}, {}, 0},
        {kA, false, false, DRAG_OVER_REMAPPED, {0}, {}, {}, 0},
        {kC, false, false, DRAG_OVER_REMAPPED, {3}, {}, {}, 0}, // one event moves the frame
        {kB, false, false, DRAG_IDLE, {}, {}, {}, 0},
        {kNone, false, false, DRAG_IDLE, {}, {}, {}, 0},
    });
}

// The press removes the green frame, sets the animated pattern on A and starts the animation once.
// While the button stays down, moving over B changes nothing: the pattern belongs to the key where
// the drag began. The release is judged by the key under the pointer, so C gets the green frame at
// once and B leaves the model idle; either way the animation stops.
TEST(KeyMapModelStates, LeftHeldAnimatesAndReleaseOverAnotherRemappedKeyMovesTheFrame)
{
    RunSteps({
        {kA, false, false, DRAG_OVER_REMAPPED, {0}, {}, {}, 0},
        {kA, true, false, DRAG_LEFT_HELD, {}, {}, {0}, 1},
        {kB, true, false, DRAG_LEFT_HELD, {}, {}, {0}, 1},
        {kC, false, false, DRAG_OVER_REMAPPED, {3}, {}, {}, 0},
        {kA, false, false, DRAG_OVER_REMAPPED, {0}, {}, {}, 0},
        {kA, true, false, DRAG_LEFT_HELD, {}, {}, {0}, 1},
        {kB, false, false, DRAG_IDLE, {}, {}, {}, 0}, // released over a key not remapped
    });
}

// A remapped key shows the green frame and the enlarged face together in DRAG_RIGHT_HELD; an
// unchanged key gets only the enlarged face, in DRAG_ENLARGED. Moving from A to B with the button
// down must clear both flags on A and enlarge B within one event.
TEST(KeyMapModelStates, RightHeldShowsTheEnlargedFaceUntilReleasedOrLeft)
{
    RunSteps({
        {kA, false, true, DRAG_RIGHT_HELD, {0}, {0}, {}, 0},
        {kA, false, true, DRAG_RIGHT_HELD, {0}, {0}, {}, 0},
        {kA, false, false, DRAG_OVER_REMAPPED, {0}, {}, {}, 0},
        {kA, false, true, DRAG_RIGHT_HELD, {0}, {0}, {}, 0},
        {kB, false, true, DRAG_ENLARGED, {}, {1}, {}, 0}, // rerun from idle on the new key
        {kB, false, true, DRAG_ENLARGED, {}, {1}, {}, 0},
        {kB, false, false, DRAG_IDLE, {}, {}, {}, 0},
        {kB, false, true, DRAG_ENLARGED, {}, {1}, {}, 0},
        {kNone, false, false, DRAG_IDLE, {}, {}, {}, 0}, // pointer out of the window
    });
}

TEST_F(KeyboardModelTest, EnteringTheLeftHeldStateKeepsTheCursor)
{
    model.OnMouseMove(kA.x, kA.y);
    EXPECT_EQ(window.arrows, 1);
    window.left = true;
    model.OnMouseMove(kA.x, kA.y);
    EXPECT_EQ(window.arrows, 1);
    EXPECT_EQ(model.PreviousDragState(), DRAG_OVER_REMAPPED);
}

TEST_F(KeyboardModelTest, HighlightListKeepsKeysWithAFlagLeft)
{
    EXPECT_TRUE(model.SetHighlight(HL_GREEN, true, 0));
    EXPECT_FALSE(model.SetHighlight(HL_GREEN, true, 0));
    EXPECT_TRUE(model.SetHighlight(HL_RED, true, 3));
    EXPECT_TRUE(model.SetHighlight(HL_ENLARGED, true, 0));
    // Each successful set appends the key, so key 0 with two flags is listed twice. Clearing green
    // leaves both entries because the enlarged flag remains; the last clear removes them together.
    EXPECT_EQ(model.HighlightList(), (std::vector<int>{0, 3, 0}));
    EXPECT_TRUE(model.SetHighlight(HL_GREEN, false, -1));
    EXPECT_EQ(model.HighlightList(), (std::vector<int>{0, 3, 0}));
    EXPECT_FALSE(model.SetHighlight(HL_RED, false, 0));
    EXPECT_TRUE(model.SetHighlight(HL_RED, false, 3));
    EXPECT_EQ(model.HighlightList(), (std::vector<int>{0, 0}));
    EXPECT_TRUE(model.SetHighlight(HL_ENLARGED, false, 0));
    EXPECT_TRUE(model.HighlightList().empty());
    EXPECT_FALSE(model.SetHighlight(HL_GREEN, true, 99));
}

TEST_F(KeyboardModelTest, HighlightChangesAddTheGrownKeyOrTheEnlargedFaceToTheRegion)
{
    window.region.Reset();
    model.SetHighlight(HL_GREEN, true, 0);
    // Key 0 at (10,15)-(40,35) grows by two frame pixels on each side. The enlarged flag below
    // adds the enlarged face's rectangle instead of the grown key.
    EXPECT_EQ(window.region.Rects(), (std::vector<KeyRect>{{8, 13, 42, 37}}));
    window.region.Reset();
    model.SetHighlight(HL_ENLARGED, true, 0);
    EXPECT_EQ(window.region.Rects(), (std::vector<KeyRect>{model.Keys()[0].GetEnlargedFaceRect(model.BoundingBox())}));
}

TEST_F(KeyboardModelTest, DrawPutsHighlightedKeysLastAndFramesThemWithTwoPixels)
{
    model.SetHighlight(HL_GREEN, true, 0);
    std::vector<DrawStep> steps = model.Draw();
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps.front(), (DrawStep{DrawStep::Fill, KeyPaint::ModelBackground, model.BoundingBox(), {}}));
    // Key 0 comes first by index, yet its steps end the list, so no other key can be painted over
    // its frame. The green fill is two pixels larger on each side and the face is copied over its
    // middle, leaving just the border visible.
    const DrawStep& green = steps[steps.size() - 2];
    EXPECT_EQ(green, (DrawStep{DrawStep::Fill, KeyPaint::Green, {8, 13, 42, 37}, {}}));
    EXPECT_EQ(steps.back(), (DrawStep{DrawStep::Copy, KeyPaint::Black, {10, 15, 40, 35}, {0, 0, 30, 20}}));
}

TEST_F(KeyboardModelTest, AnimatedHighlightKeepsItsKeyInTheRegionAtEveryDraw)
{
    model.SetHighlight(HL_PATTERN2, true, 3);
    // Resetting after the flag is set leaves only what Draw itself adds: the grown rectangle of
    // key 3, which marks it for repainting again with the next frame.
    window.region.Reset();
    model.Draw();
    EXPECT_EQ(window.region.Rects(), (std::vector<KeyRect>{{88, 13, 122, 37}}));
    for (int i = 0; i < 9; ++i)
        model.AdvanceAnimation();
    // Nine advances end on frame 1, so the counter wraps instead of running on to 9.
    EXPECT_EQ(model.AnimationFrame(), 1);
}

TEST(MapKeyDraw, FaceIsCopiedAltFaceUsedOrCentredInAnOutline)
{
    const KeyRect key{10, 10, 70, 30}; // 60 x 20
    struct Case {
        const char* what;
        KeyRect face;
        std::vector<AltFace> alts;
        std::vector<DrawStep> steps;
    };
    // In the centred cases the face loses a one-pixel rim and the key gets a one-pixel outline.
    // The 30 by 20 face becomes 28 by 18 and starts at 10 + 15 + 1 = 26. The 100 by 40 face
    // becomes 98 by 38 on an interior of 58 by 18, so 20 columns and 10 rows go on each side and
    // the source starts at (21,11).
    const Case cases[] = {
        {"same size", {0, 0, 60, 20}, {}, {{DrawStep::Copy, KeyPaint::Black, key, {0, 0, 60, 20}}}},
        {"matching alternative",
         {0, 0, 30, 20},
         {{{0, 0, 30, 20}, {100, 0, 160, 20}}},
         {{DrawStep::Copy, KeyPaint::Black, key, {100, 0, 160, 20}}}},
        {"alternative of another size",
         {0, 0, 30, 20},
         {{{0, 0, 30, 20}, {100, 0, 150, 20}}},
         {{DrawStep::Fill, KeyPaint::Black, key, {}},
          {DrawStep::Fill, KeyPaint::KeyBackground, {11, 11, 69, 29}, {}},
          {DrawStep::Copy, KeyPaint::Black, {26, 11, 54, 29}, {1, 1, 29, 19}}}},
        {"face larger than the key is cropped about its centre",
         {0, 0, 100, 40},
         {},
         {{DrawStep::Fill, KeyPaint::Black, key, {}},
          {DrawStep::Fill, KeyPaint::KeyBackground, {11, 11, 69, 29}, {}},
          {DrawStep::Copy, KeyPaint::Black, {11, 11, 69, 29}, {21, 11, 79, 29}}}},
    };
    for (const Case& c : cases) {
        CMapKey k("K", key, 1);
        k.SetState(0, {Face(c.face, 1), Face(c.face, 1)});
        std::vector<DrawStep> steps;
        CUpdateRegion region;
        k.Draw(steps, c.alts, {0, 0, 200, 100}, region);
        EXPECT_EQ(steps, c.steps) << c.what;
    }
}

TEST(MapKeyEnlargedFace, BelowRightElseOtherSideElseCentred)
{
    const KeyRect box{0, 0, 200, 100};
    struct Case {
        KeyRect key;
        KeyRect expected;
    };
    // Face 20 x 10: the enlarged face is 40 x 20.
    const Case cases[] = {
        {{10, 10, 30, 20}, {35, 25, 75, 45}},     // fits below and to the right
        {{170, 70, 190, 80}, {125, 45, 165, 65}}, // bottom-right corner: above and to the left
        {{10, 70, 190, 80}, {80, 45, 120, 65}},   // as wide as the box: centred across it
        {{10, 10, 30, 90}, {35, 40, 75, 60}},     // as tall as the box: centred down it
    };
    for (const Case& c : cases) {
        CMapKey k("K", c.key, 1);
        KeyFace f = Face({0, 0, 20, 10}, 1);
        k.SetState(0, {f, f});
        EXPECT_EQ(k.GetEnlargedFaceRect(box), c.expected);
    }
}

TEST(KeyboardModelInput, StatesAndShiftKeysAboveTheMapsRangeAreClamped)
{
    TempDir dir;
    ASSERT_TRUE(LoadStringTable("1\tNormal\n2\tShift\n3\tCtrl\n4\tState 4\n"));
    // Nine states are declared but state 3 is the highest the model accepts, so shift key states 7
    // and 1000000 both become 3. Shift key 1 is counted but has no entry and is left out of the
    // list.
    KeyMapText t(2, 9, 3, "Odd");
    t.AddKey(0, "Shift", {0, 30, 40, 50}, 0x2A);
    for (std::uint32_t s = 0; s < 4; ++s)
        t.AddKeyState(0, s, Face({0, 30, 40, 50}, 0x10), Face({0, 30, 40, 50}, 0x10));
    t.AddKey(1, "Huge", {-2000000, 5, 2000000, 4000000}, 1);
    t.AddKeyState(1, 0, Face({0, 0, 2000000000, 20}, 1), Face({0, 0, 2000000000, 20}, 2));
    t.AddShiftKey(0, 0x10, 7);
    t.AddShiftKey(2, 0x11, 1000000);
    FakeWindow window;
    CKeyMapModel model(window);
    model.Load(dir.Write("odd.kmp", t.Text()));

    ASSERT_EQ(model.ShiftKeys().size(), 2u);
    EXPECT_EQ(model.ShiftKeys()[0].nState, 3u);
    EXPECT_EQ(model.ShiftKeys()[1].nState, 3u);
    const KeyRect& huge = model.Keys()[1].Rect();
    EXPECT_EQ(huge, (KeyRect{-kMaxKeyCoordinate, 20, kMaxKeyCoordinate, kMaxKeyCoordinate}));
    EXPECT_LE(Width(model.BoundingBox()), 2 * kMaxKeyCoordinate + 20);
    EXPECT_LE(Width(model.Keys()[1].CurrentFace().rect), kMaxFaceCoordinate);
    // Point (20,55) lies inside the huge key too, so the press must go to key 0, the lower index,
    // for the shift key to act.
    EXPECT_EQ(model.OnButtonDown(20, 55), 1);
    EXPECT_EQ(model.ShownState(), 3u);
    EXPECT_EQ(model.GetStateName(), "State 4");
    model.SetShiftState(12);
    EXPECT_EQ(model.ShownState(), 3u);
    model.Draw(); // the enlarged face and the picture stay within bounds
}

TEST(KeyboardModelInput, ShiftKeyOfAStateTheMapDoesNotHoldSelectsItsLastState)
{
    TempDir dir;
    ASSERT_TRUE(LoadStringTable("1\tNormal\n2\tShift\n3\tCtrl\n4\tState 4\n"));
    KeyMapText t(1, 2, 1, "Two states");
    t.AddKey(0, "Shift", {0, 0, 40, 20}, 0x2A);
    t.AddKeyState(0, 0, Face({0, 0, 40, 20}, 0x10), Face({0, 0, 40, 20}, 0x10));
    t.AddKeyState(0, 1, Face({0, 0, 40, 20}, 0x10), Face({0, 0, 40, 20}, 0x10));
    t.AddShiftKey(0, 0x10, 3);
    std::string text = t.Text();
    FakeWindow window;
    CKeyMapModel model(window);
    model.Load(dir.Write("two.kmp", text));
    ASSERT_EQ(model.ShiftKeys().size(), 1u);
    // State 3 would pass in a map with four states, but this one holds two, so the bound is the
    // last state of the loaded map.
    EXPECT_EQ(model.ShiftKeys()[0].nState, 1u);
    EXPECT_EQ(model.OnButtonDown(20, 25), 1);
    EXPECT_EQ(model.ShownState(), 1u);
}

TEST(KeyboardModelInput, KeyCountIsBounded)
{
    TempDir dir;
    FakeWindow window;
    CKeyMapModel model(window);
    model.Load(dir.Write("many.kmp", "[KeysGeneral]\r\nKeys=4000000000\r\nStates=3\r\n"));
    // There are no key records, yet the list reaches the limit: keys are made from the count,
    // whether or not a record exists.
    EXPECT_EQ(model.Keys().size(), kMaxModelKeys);
}

TEST(KeyboardModelInput, MissingFileIsAnEmptyKeyboard)
{
    TempDir dir;
    FakeWindow window;
    CKeyMapModel model(window);
    model.Load(dir.File("none.kmp"));
    EXPECT_TRUE(model.Keys().empty());
    EXPECT_EQ(model.HitTest(0, 0), -1);
    EXPECT_EQ(model.OnButtonDown(0, 0), 0);
    EXPECT_TRUE(model.OnMouseMove(0, 0));
}

TEST(KeyboardModelInput, AlternativeFacesComeFromTheFolders122KeyLayout)
{
    TempDir dir;
    // The alternatives are picked up under this file name from the folder of the map being loaded,
    // so the file has to be there before Load runs.
    dir.Write("122-key keyboard.ini", "[KeysGeneral]\r\nAltMaps=2\r\n[ALT MAPS]\r\nAlt0=1,2,3,4,5,6,7,8\r\nAlt1=0,0,1,1,2,2,3,3\r\n");
    FakeWindow window;
    CKeyMapModel model(window);
    model.Load(dir.Write("m.kmp", TestMap()));
    ASSERT_EQ(model.AltFaces().size(), 2u);
    EXPECT_EQ(model.AltFaces()[0].face, (KeyRect{1, 2, 4, 6}));
    EXPECT_EQ(model.AltFaces()[0].drawn, (KeyRect{5, 6, 12, 14}));
}

} // namespace
