// The pane splitter, the help commands and the About box through the binding
// table over in-memory parts. The pointer reaches the panel by the capture rule
// the real panel applies (app/pointer_capture.h).

#include "support/memory_app.h"

#include "app/about_box.h"
#include "app/pointer_capture.h"

#include <gtest/gtest.h>

using namespace moriso;

namespace {

using Button = bindings::PointerButton;
constexpr auto Left = Button::Left;
constexpr auto Right = Button::Right;

// The stored layout: the outline pane 201 wide, the window 762 wide.
struct SplitterTest : ::testing::Test {
    MemoryApp app;
    TMain& main = app.main;
    PointerCapture capture;

    // `own`: the pointer is over the panel's own area (its frame), not over the
    // outline inside it or another control.
    void Press(Button button, int x, bool own = true) {
        if (capture.Press(button, own))
            app.events.PanelMouseDown(button, x);
    }
    void Move(int x, bool own = true) {
        if (capture.MoveReaches(own))
            app.events.PanelMouseMove(x);
    }
    void Release(Button button, int x, bool own = true) {
        if (capture.Release(button, own))
            app.events.PanelMouseUp(button, x);
    }
    std::int16_t Width() const { return app.outlinePanel.Width(); }
};

TEST_F(SplitterTest, OnlyTheThreeRightmostColumnsStartADragAndShowTheSplitPointer) {
    ASSERT_EQ(Width(), 201);
    for (const auto& [x, zone] : std::vector<std::pair<int, bool>>{
             {0, false}, {3, false}, {197, false}, {198, true}, {199, true}, {200, true}}) {
        SCOPED_TRACE(x);
        Move(x);
        EXPECT_EQ(app.outlinePanel.Cursor(), zone ? crHSplit : crDefault);
        Press(Left, x);
        EXPECT_EQ(main.Dragging(), zone ? 1 : 0);
        Release(Left, x);
        EXPECT_EQ(main.Dragging(), 0);
        EXPECT_EQ(Width(), 201) << "a press alone never moves the edge";
    }
}

TEST_F(SplitterTest, ADragSetsWidthsStrictlyInsideTheLimitsAndLeavesTheLastOneOutside) {
    ASSERT_EQ(app.window.Width(), 762);
    Move(199);
    Press(Left, 199);
    for (const auto& [x, width] : std::vector<std::pair<int, std::int16_t>>{
             {11, 11}, {10, 11}, {-30, 11}, {741, 741}, {742, 741}, {2000, 741}, {300, 300}}) {
        SCOPED_TRACE(x);
        Move(x, false); // off the panel: the capture still brings the move
        EXPECT_EQ(Width(), width);
    }
    // A fast move jumps from well inside the limits past one: no clamping.
    Move(500, false);
    Move(760, false);
    EXPECT_EQ(Width(), 500);
    Move(400, false);
    EXPECT_EQ(Width(), 400);
    EXPECT_EQ(app.outlinePanel.Cursor(), crHSplit) << "the shape is not changed while dragging";

    Release(Left, 400, false);
    EXPECT_EQ(main.Dragging(), 0);
    Move(420, false);
    EXPECT_EQ(Width(), 400) << "after the release moves off the panel no longer reach it";
    Move(100);
    EXPECT_EQ(Width(), 400);
    EXPECT_EQ(app.outlinePanel.Cursor(), crDefault);
}

TEST_F(SplitterTest, TheLimitsFollowTheWindowsOuterWidth) {
    app.window.width = 500;
    Press(Left, 200);
    Move(479, false);
    EXPECT_EQ(Width(), 479);
    Move(480, false);
    EXPECT_EQ(Width(), 479);
}

TEST_F(SplitterTest, ARightButtonDragTakesNoCaptureAndOnlyNarrowsThePane) {
    Press(Right, 199);
    EXPECT_EQ(main.Dragging(), 1);
    Move(400, false); // over the note pane: no capture, the panel hears nothing
    EXPECT_EQ(Width(), 201);
    Release(Right, 400, false);
    EXPECT_EQ(main.Dragging(), 1) << "the release off the panel did not reach it";

    Move(150); // over the panel's frame
    EXPECT_EQ(Width(), 150);
    Move(120);
    EXPECT_EQ(Width(), 120);
    Move(8);
    EXPECT_EQ(Width(), 120);
    Release(Right, 8);
    EXPECT_EQ(main.Dragging(), 0);
}

TEST_F(SplitterTest, ANewDocumentEndsADrag) {
    Press(Left, 200);
    Move(300, false);
    ASSERT_EQ(main.Dragging(), 1);
    app.Run(&TMain::StartNewDocument);
    EXPECT_EQ(main.Dragging(), 0);
    Move(150, false); // the left button is still down: the move reaches the panel, idle
    EXPECT_EQ(Width(), 300);
    EXPECT_EQ(app.outlinePanel.Cursor(), crDefault);
}

TEST(PointerCapture, OnlyTheLeftButtonCapturesAndItsReleaseEndsTheCapture) {
    PointerCapture capture;
    using B = Button;
    EXPECT_FALSE(capture.MoveReaches(false));
    EXPECT_TRUE(capture.MoveReaches(true));
    EXPECT_TRUE(capture.Press(B::Middle, true));
    EXPECT_FALSE(capture.MoveReaches(false));
    EXPECT_FALSE(capture.Press(B::Left, false)) << "a press elsewhere";
    EXPECT_FALSE(capture.Captured());
    EXPECT_TRUE(capture.Press(B::Left, true));
    EXPECT_TRUE(capture.Press(B::Right, false)) << "the capture brings it";
    EXPECT_TRUE(capture.MoveReaches(false));
    EXPECT_TRUE(capture.Release(B::Right, false)) << "the left press still holds it";
    EXPECT_TRUE(capture.Captured());
    EXPECT_TRUE(capture.Release(B::Left, false));
    EXPECT_FALSE(capture.Captured());
    EXPECT_FALSE(capture.Release(B::Left, false));
}

TEST(Help, TheFirstHelpCommandNamesTheFileAndExitQuitsOnlyAfterOne) {
    MemoryApp app;
    app.events.Click("mnExit");
    EXPECT_TRUE(app.help.calls.empty()) << "no help file named yet";
    EXPECT_TRUE(app.window.closed);

    app.window.closed = false;
    app.events.Click("spHelp");
    app.events.Click("KH1");
    EXPECT_EQ(app.help.HelpFile(), "Moriso_AP.hlp");
    app.window.closeQuery = [] { return false; }; // the user cancels the save question
    app.events.Click("spExit");
    ASSERT_EQ(app.help.calls.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(app.help.calls[i].file, "Moriso_AP.hlp");
        EXPECT_EQ(app.help.calls[i].command, i < 2 ? IHelp::HELP_CONTENTS : IHelp::HELP_QUIT);
        EXPECT_EQ(app.help.calls[i].data, 0u);
    }
    EXPECT_FALSE(app.window.closed);
    EXPECT_TRUE(app.failures.shown.empty());
}

TEST(AboutBox, VersionShowsOrRaisesTheBoxAndOkHidesIt) {
    MemoryApp app;
    EXPECT_FALSE(app.aboutForm.Visible()) << "hidden at start";
    app.events.Click("K1");
    EXPECT_TRUE(app.aboutForm.Visible());
    app.events.Click("K1");
    EXPECT_EQ(app.aboutForm.shows, 2);
    app.events.AboutOkClick(app.aboutBox);
    EXPECT_FALSE(app.aboutForm.Visible());
    app.events.Click("K1");
    EXPECT_TRUE(app.aboutForm.Visible());
}

TEST(AboutBox, TheLayoutScalesWithTheTextHeightRoundedToNearest) {
    struct Case {
        int design, textHeight, expected;
    };
    for (const Case& c : std::vector<Case>{{307, 18, 307},
                                           {307, 14, 239},
                                           {190, 14, 148},
                                           {11, 14, 9},
                                           {9, 14, 7},
                                           {307, 27, 461},
                                           {0, 14, 0},
                                           {-20, 14, -16}}) {
        SCOPED_TRACE(c.design);
        EXPECT_EQ(about::Scaled(c.design, c.textHeight), c.expected);
    }
}

} // namespace
