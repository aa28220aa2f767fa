// Reorganising the outline in the real window: Level right and left, Move up and
// down by their menu items and shortcuts, headings dragged with the mouse (each
// third of a row, into their own subtree, with the outline scrolling, cancelled
// with Escape), and the outline browsed with the keyboard.

#include "gui_support.h"
#include "support/outline_text.h"
#include "window_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QScrollBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <sstream>

namespace moriso {
namespace {

class OutlineMoveTest : public gui::WindowTest {
protected:
    TOutline& outline() { return main().Doc().olTree; }
    std::int32_t selected() { return outline().SelectedItem(); }
    std::string selectedCaption() { return outline().Items(selected()).Text(); }

    // Replaces the document with headings given as lines whose leading tabs are
    // the depth below the top level; each heading's note is its caption. The
    // headings listed in `expanded` are opened; heading 1 is selected and shown.
    void Build(const std::string& text, const std::vector<std::int32_t>& expanded = {}) {
        BuildOutline(main(), text, [](const std::string& caption) { return caption; });
        for (const std::int32_t item : expanded)
            outline().Items(item).Expand();
        outline().SetSelectedItem(1);
        main().ShowNote();
        note().setFocus(Qt::OtherFocusReason);
        tree().Sync();
    }
    // The captions of the shown rows, top to bottom.
    std::string Shown() {
        std::string out;
        for (int row = 0; row < outline().RowCount(); ++row)
            out += (row == 0 ? "" : " ") + outline().Row(row).Text();
        return out;
    }
    // "caption@level" in item order.
    std::string Dump() {
        std::string out;
        for (std::int32_t i = 1; i <= outline().ItemCount(); ++i) {
            if (!out.empty())
                out += ' ';
            out += outline().Items(i).Text() + "@" + std::to_string(outline().Items(i).Level());
        }
        return out;
    }
    // Every heading's stored note is still its own caption.
    void ExpectNotesKept() {
        for (std::int32_t i = 1; i <= outline().ItemCount(); ++i)
            EXPECT_EQ(main().Doc().NoteLines(i), std::vector<std::string>{outline().Items(i).Text()})
                << "heading " << i;
    }
    void SelectByClick(const std::string& caption) {
        for (int row = 0; row < outline().RowCount(); ++row)
            if (outline().Row(row).Text() == caption) {
                mouse(QEvent::MouseButtonPress, RowPoint(row));
                mouse(QEvent::MouseButtonRelease, RowPoint(row));
                return;
            }
        ADD_FAILURE() << caption << " is not shown";
    }

    // Mouse events go to the window, so that Qt picks the widget under the
    // pointer or the one holding the mouse, as for the real thing.
    void mouse(QEvent::Type type, QPoint inViewport) {
        QWindow* handle = window().windowHandle();
        const QPoint p = handle->mapFromGlobal(tree().viewport()->mapToGlobal(inViewport));
        switch (type) {
        case QEvent::MouseButtonPress:
            QTest::mousePress(handle, Qt::LeftButton, {}, p);
            break;
        case QEvent::MouseButtonRelease:
            QTest::mouseRelease(handle, Qt::LeftButton, {}, p);
            break;
        default:
            QTest::mouseMove(handle, p);
            break;
        }
    }
    QPoint RowPoint(int row, int third = 1) {
        tree().Sync();
        const QRect r = tree().RowRect(row);
        // The middle of the upper, middle or lower third.
        return QPoint(r.left() + 60, r.top() + (2 * third + 1) * OutlineView::RowHeight / 6);
    }
    // Presses on `from`, moves two rows away (past the drag distance) and then
    // in steps to `to`.
    void DragTo(int from, QPoint to) {
        const QPoint start = RowPoint(from);
        mouse(QEvent::MouseButtonPress, start);
        const int away = start.y() > 3 * OutlineView::RowHeight ? -2 : 2;
        const QPoint detour = start + QPoint(0, away * OutlineView::RowHeight);
        mouse(QEvent::MouseMove, detour);
        ASSERT_TRUE(tree().Dragging());
        for (int i = 1; i <= 4; ++i)
            mouse(QEvent::MouseMove, detour + (to - detour) * i / 4);
    }
    int RowOf(const std::string& caption) {
        for (int row = 0; row < outline().RowCount(); ++row)
            if (outline().Row(row).Text() == caption)
                return row;
        return -1;
    }
};

// ---- The commands ----

TEST_F(OutlineMoveTest, MenuItemsShowTheirShortcuts) {
    const std::vector<std::pair<const char*, const char*>> items = {
        {"mnLevelDown", "Alt+Shift+Right"}, {"mnLevelUp", "Alt+Shift+Left"},
        {"mnMoveUp", "Alt+Shift+Up"},       {"mnMoveDown", "Alt+Shift+Down"},
        {"mnInsNode", "Ctrl+Shift+I"},      {"mnAddNode", "Ctrl+Shift+E"},
        {"mnSplit", "Ctrl+Shift+Return"},
    };
    for (const auto& [name, keys] : items) {
        QAction* action = window().MenuAction(QString::fromUtf8(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText), QString::fromUtf8(keys))
            << name;
    }
    const QMenu* show = window().findChild<QMenu*>(QStringLiteral("mmShow"));
    ASSERT_NE(show, nullptr);
    QStringList captions;
    for (const QAction* action : show->actions())
        captions << action->text();
    EXPECT_TRUE(captions.join(u' ').startsWith(QString::fromUtf8(
        "レベルを右へ(&R) レベルを左へ(&L) 上へ移動(&U) 下へ移動(&D)")))
        << captions.join(u' ').toStdString();
}

// Each move command, by its menu item (Alt+V and the access key) and by its
// shortcut from the note and from the outline: the heading moves with its
// subtree, stays selected and shown, its note is in the editor, the editor has
// the focus, and the notes stay with their headings. Refusals beep and move
// nothing.
TEST_F(OutlineMoveTest, EachCommandByMenuItemAndShortcut) {
    struct Case {
        const char* name;
        Qt::Key access;
        Qt::Key arrow;
        const char* select;
        const char* after; // "" when refused
    };
    const char* const tree3 = "a\nb\n\tb1\n\tb2\n\t\tb21\nc";
    const std::vector<Case> cases = {
        {"level right onto a collapsed heading", Qt::Key_R, Qt::Key_Right, "b2",
         "a@1 b@1 b1@2 b2@3 b21@4 c@1"},
        {"level left", Qt::Key_L, Qt::Key_Left, "b2", "a@1 b@1 b1@2 b2@1 b21@2 c@1"},
        {"move up", Qt::Key_U, Qt::Key_Up, "b2", "a@1 b@1 b2@2 b21@3 b1@2 c@1"},
        {"move down", Qt::Key_D, Qt::Key_Down, "a", "b@1 b1@2 b2@2 b21@3 a@1 c@1"},
        {"level right, no sibling above", Qt::Key_R, Qt::Key_Right, "b1", ""},
        {"level left at the top level", Qt::Key_L, Qt::Key_Left, "a", ""},
        {"move up, first", Qt::Key_U, Qt::Key_Up, "a", ""},
        {"move down, last", Qt::Key_D, Qt::Key_Down, "b2", ""},
    };
    enum class Way { Menu, ShortcutInNote, ShortcutInOutline };
    for (const Case& c : cases) {
        for (const Way way : {Way::Menu, Way::ShortcutInNote, Way::ShortcutInOutline}) {
            SCOPED_TRACE(std::string(c.name) + " way " + std::to_string(static_cast<int>(way)));
            Build(tree3, {2});
            SelectByClick(c.select);
            ASSERT_EQ(selectedCaption(), c.select);
            const std::string before = Dump();
            const std::size_t steps = main().UndoableSteps();
            if (way == Way::ShortcutInOutline)
                tree().setFocus(Qt::TabFocusReason);
            if (way == Way::Menu) {
                QTest::keyClick(focused(), Qt::Key_V, Qt::AltModifier);
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                ASSERT_NE(menu, nullptr);
                ASSERT_EQ(menu->objectName(), QStringLiteral("mmShow"));
                QTest::keyClick(menu, c.access);
                // Offscreen, nothing activates the window again once the menu has gone.
                ASSERT_TRUE(gui::Activate(window()));
            } else {
                QTest::keyClick(focused(), c.arrow, Qt::AltModifier | Qt::ShiftModifier);
            }
            EXPECT_EQ(selectedCaption(), c.select);
            ExpectNotesKept();
            if (*c.after == '\0') {
                EXPECT_EQ(Dump(), before);
                EXPECT_EQ(main().UndoableSteps(), steps);
                continue;
            }
            EXPECT_EQ(Dump(), c.after);
            EXPECT_TRUE(outline().Items(selected()).IsVisible());
            EXPECT_EQ(window().Note().Text(), std::string(c.select) + "\r\n");
            EXPECT_EQ(focused(), &note());
            EXPECT_EQ(main().UndoableSteps(), steps + 1);
            QTest::keyClick(focused(), Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(Dump(), before);
        }
    }
}

TEST_F(OutlineMoveTest, InsertAddAndSplitShortcutsAndTheEditorsOwnClipboardKeys) {
    Build("a\nb");
    QTest::keyClick(focused(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Dump(), " @1 a@1 b@1");
    EXPECT_EQ(selected(), 1);
    QTest::keyClick(focused(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    // Adding commits the new heading's empty note: its caption is empty now.
    EXPECT_EQ(Dump(), "@1 a@1 b@1  @1");
    EXPECT_EQ(selected(), 4);
    gui::TypeInto(focused(), QStringLiteral("xy"));
    window().Note().SetSelStart(1);
    QTest::keyClick(focused(), Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Dump(), "@1 a@1 b@1 x@1 y@1");
    EXPECT_EQ(window().Note().Text(), "x") << "the split's upper half is shown";
    EXPECT_EQ(focused(), &note());

    // Ctrl+Insert copies, Shift+Delete cuts, Shift+Insert pastes, in the note.
    window().Note().SetSelStart(0);
    window().Note().SetSelLength(1);
    QTest::keyClick(focused(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("x"));
    QTest::keyClick(focused(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(window().Note().Text(), "");
    QTest::keyClick(focused(), Qt::Key_Insert, Qt::ShiftModifier);
    QTest::keyClick(focused(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(window().Note().Text(), "xx");
}

// ---- Drag and drop ----

// Each third of a row, dropped on through the window: the dropped heading is
// selected and shown (its new parent opened), its note is in the editor and the
// editor has the focus, and each drop is one undo step that also closes the
// parent again. The new parent right below the dragged heading is the case where
// it is numbered the same as the dragged heading once that is taken out.
TEST_F(OutlineMoveTest, DropsOnEachThirdOfARow) {
    struct Case {
        const char* name;
        const char* dragged;
        const char* target;
        int third;
        const char* after;
        std::vector<std::int32_t> open = {2};
    };
    // a, b (b1, b2), c
    const std::vector<Case> cases = {
        {"upper third: before", "c", "a", 0, "c@1 a@1 b@1 b1@2 b2@2"},
        {"upper third, under the heading below", "a", "b2", 0, "b@1 b1@2 a@2 b2@2 c@1"},
        {"middle third: last child", "a", "c", 1, "b@1 b1@2 b2@2 c@1 a@2"},
        {"lower third: next sibling", "b1", "c", 2, "a@1 b@1 b2@2 c@1 b1@1"},
        {"lower third of an open heading: first child", "c", "b", 2, "a@1 b@1 c@2 b1@2 b2@2"},
        {"lower third of the open heading below: first child", "a", "b", 2,
         "b@1 a@2 b1@2 b2@2 c@1"},
        {"middle third of an open heading: last child", "a", "b", 1, "b@1 b1@2 b2@2 a@2 c@1"},
        {"middle third of the closed heading below: last child", "a", "b", 1,
         "b@1 b1@2 b2@2 a@2 c@1", {}},
        {"middle third of the heading below without sub-headings", "b1", "b2", 1,
         "a@1 b@1 b2@2 b1@3 c@1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build("a\nb\n\tb1\n\tb2\nc", c.open);
        const std::size_t steps = main().UndoableSteps();
        const std::string before = Dump();
        const std::string shownBefore = Shown();
        DragTo(RowOf(c.dragged), RowPoint(RowOf(c.target), c.third));
        EXPECT_TRUE(tree().DropShown());
        mouse(QEvent::MouseButtonRelease, RowPoint(RowOf(c.target), c.third));
        EXPECT_FALSE(tree().Dragging());
        EXPECT_EQ(Dump(), c.after);
        EXPECT_EQ(selectedCaption(), c.dragged);
        EXPECT_NE(RowOf(c.dragged), -1) << "the dropped heading is shown";
        EXPECT_EQ(tree().SelectedRowNow(), RowOf(c.dragged));
        EXPECT_EQ(window().Note().Text(), std::string(c.dragged) + "\r\n");
        EXPECT_EQ(focused(), &note());
        ExpectNotesKept();
        EXPECT_EQ(main().UndoableSteps(), steps + 1);
        QTest::keyClick(focused(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(Shown(), shownBefore);
    }
}

// Into its own subtree, onto itself, and where it already stands: no indicator,
// and the drop changes nothing and adds no undo step. A plain click stays a click.
TEST_F(OutlineMoveTest, DropsThatMoveNothingChangeNothing) {
    struct Case {
        const char* name;
        const char* dragged;
        const char* target;
        int third;
    };
    const std::vector<Case> cases = {
        {"into its own sub-heading", "b", "b1", 1},
        {"after its own last sub-heading", "b", "b2", 2},
        {"into itself", "b", "b", 1},
        {"before its next sibling", "b1", "b2", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build("a\nb\n\tb1\n\tb2\nc", {2});
        const std::size_t steps = main().UndoableSteps();
        const std::string before = Dump();
        DragTo(RowOf(c.dragged), RowPoint(RowOf(c.target), c.third));
        EXPECT_FALSE(tree().DropShown());
        mouse(QEvent::MouseButtonRelease, RowPoint(RowOf(c.target), c.third));
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(main().UndoableSteps(), steps);
        EXPECT_EQ(selectedCaption(), c.dragged) << "as a click on it";
        EXPECT_EQ(window().Note().Text(), std::string(c.dragged) + "\r\n");
    }

    Build("a\nb");
    const QPoint at = RowPoint(1);
    mouse(QEvent::MouseButtonPress, at);
    mouse(QEvent::MouseMove, at + QPoint(1, 1)); // within the drag distance
    EXPECT_FALSE(tree().Dragging());
    mouse(QEvent::MouseButtonRelease, at + QPoint(1, 1));
    EXPECT_EQ(Dump(), "a@1 b@1");
    EXPECT_EQ(window().Note().Text(), "b\r\n");
    EXPECT_EQ(focused(), &note());
}

TEST_F(OutlineMoveTest, EscapeCancelsADrag) {
    Build("a\nb\nc");
    DragTo(0, RowPoint(2, 2));
    ASSERT_TRUE(tree().DropShown());
    QTest::keyClick(&tree(), Qt::Key_Escape);
    EXPECT_FALSE(tree().Dragging());
    mouse(QEvent::MouseButtonRelease, RowPoint(2, 2));
    EXPECT_EQ(Dump(), "a@1 b@1 c@1");
    EXPECT_EQ(main().UndoableSteps(), 0U);
    EXPECT_EQ(selectedCaption(), "a");
    EXPECT_EQ(window().Note().Text(), "a\r\n");
}

// Held near the bottom edge the outline scrolls until the rows below come into
// view; the drop lands where the pointer is then.
TEST_F(OutlineMoveTest, TheOutlineScrollsWhileADragNearsAnEdge) {
    std::string text;
    for (int i = 0; i < 80; ++i)
        text += "h" + std::to_string(i) + "\n";
    Build(text);
    QScrollBar* bar = tree().verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_EQ(bar->value(), 0);
    const QPoint bottom(60, tree().viewport()->height() - 3);
    DragTo(0, bottom);
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() == bar->maximum(), 10000);
    mouse(QEvent::MouseMove, RowPoint(79, 2));
    ASSERT_TRUE(tree().DropShown());
    mouse(QEvent::MouseButtonRelease, RowPoint(79, 2));
    EXPECT_EQ(outline().Items(80).Text(), "h0") << "dropped after the last heading";
    EXPECT_EQ(selectedCaption(), "h0");
    EXPECT_TRUE(outline().Items(selected()).IsVisible());

    // And back up along the top edge.
    DragTo(RowOf("h0"), QPoint(60, 2));
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() == 0, 10000);
    mouse(QEvent::MouseButtonRelease, QPoint(60, 2));
    EXPECT_EQ(outline().Items(1).Text(), "h0");
    ExpectNotesKept();
}

// ---- Browsing with the keyboard ----

// A three-level outline browsed key by key: after each key, the heading
// selected, the note shown and the focus.
TEST_F(OutlineMoveTest, KeyboardBrowsingOfAThreeLevelOutline) {
    Build("a\n\ta1\n\t\ta11\n\ta2\nb\nc");
    tree().setFocus(Qt::TabFocusReason);
    struct Step {
        Qt::Key key;
        const char* selected;
        bool inOutline;
    };
    const std::vector<Step> steps = {
        {Qt::Key_Down, "b", true},   {Qt::Key_Up, "a", true},    {Qt::Key_Right, "a", true},
        {Qt::Key_Right, "a1", true}, {Qt::Key_Right, "a1", true}, {Qt::Key_Right, "a11", true},
        {Qt::Key_Down, "a2", true},  {Qt::Key_Left, "a", true},  {Qt::Key_End, "c", true},
        {Qt::Key_Home, "a", true},   {Qt::Key_PageDown, "c", true}, {Qt::Key_PageUp, "a", true},
        {Qt::Key_Left, "a", true},   {Qt::Key_Down, "b", true},  {Qt::Key_Return, "b", false},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        QTest::keyClick(focused(), steps[i].key);
        EXPECT_EQ(selectedCaption(), steps[i].selected);
        EXPECT_EQ(window().Note().Text(), std::string(steps[i].selected) + "\r\n");
        EXPECT_EQ(focused(), steps[i].inOutline ? static_cast<QWidget*>(&tree()) : &note());
    }
    tree().setFocus(Qt::TabFocusReason);
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(focused(), &note()) << "Tab goes to the note too";
}

// What is typed into the note before a walk through the outline is committed
// before the selection leaves its heading; presses that move nothing leave the
// focus in the outline, and whatever is typed then reaches the note.
TEST_F(OutlineMoveTest, TypedKeysAreNeverDropped) {
    Build("a\n\ta1\nb", {1});
    gui::TypeInto(focused(), QStringLiteral("x"));
    tree().setFocus(Qt::TabFocusReason);
    QTest::keyClick(focused(), Qt::Key_Down);
    EXPECT_EQ(main().Doc().NoteLines(1), std::vector<std::string>{"xa"}) << "committed first";
    EXPECT_EQ(window().Note().Text(), "a1\r\n");

    struct Press {
        const char* what;
        std::function<void()> press;
        std::int32_t selected; // the heading whose note the typing lands in
    };
    const std::vector<Press> presses = {
        {"Up at the top", [&] { QTest::keyClick(&tree(), Qt::Key_Home);
                                QTest::keyClick(&tree(), Qt::Key_Up); }, 1},
        {"Right on a leaf", [&] { QTest::keyClick(&tree(), Qt::Key_End);
                                  QTest::keyClick(&tree(), Qt::Key_Right); }, 3},
        {"Left at the top level", [&] { QTest::keyClick(&tree(), Qt::Key_Left); }, 3},
        {"a press below the rows",
         [&] {
             mouse(QEvent::MouseButtonPress, QPoint(60, tree().viewport()->height() - 3));
             mouse(QEvent::MouseButtonRelease, QPoint(60, tree().viewport()->height() - 3));
         },
         3},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.what);
        tree().setFocus(Qt::TabFocusReason);
        p.press();
        EXPECT_EQ(focused(), &tree()) << "the focus stays where it was";
        const std::string before = window().Note().Text();
        QTest::keyClicks(focused(), QStringLiteral("ok"));
        EXPECT_EQ(focused(), &note());
        EXPECT_EQ(selected(), p.selected);
        EXPECT_EQ(window().Note().Text(), "ok" + before) << "both keys reached the note";
    }
}

} // namespace
} // namespace moriso
