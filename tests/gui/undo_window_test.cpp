// Undo and redo in the real window, with the keys a user presses: Ctrl+Z and
// Ctrl+Y (and Ctrl+Shift+Z) from the note and from the outline, over a deleted
// subtree, Level right, Split and typing in two notes; and how runs of typing
// end at a caret move and at a pause.

#include "qt/sjis_text.h"
#include "window_fixture.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <string>
#include <vector>

namespace moriso {
namespace {

class UndoWindowTest : public gui::WindowTest {
protected:
    std::int32_t headings() { return main().Doc().olTree.ItemCount(); }
    std::int32_t selected() { return main().Doc().olTree.SelectedItem(); }
    std::string outline() {
        std::string out;
        main().Doc().olTree.ForEachItem([&](TOutlineNode& node) {
            out += (out.empty() ? "" : " ") + node.Text() + "@" + std::to_string(node.Level());
        });
        return out;
    }
    void type(const QString& text) {
        QWidget* target = focused();
        ASSERT_NE(target, nullptr);
        gui::TypeInto(target, text);
        settle();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(focused(), k, mods);
        settle();
    }
    // What the event loop does between two keys of a user.
    static void settle() { QCoreApplication::processEvents(); }
    void clickRow(int row) {
        tree().Sync();
        const QPoint at = tree().RowRect(row).center();
        QTest::mousePress(tree().viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(tree().viewport(), Qt::LeftButton, {}, at);
        settle();
    }
    void undo() { key(Qt::Key_Z, Qt::ControlModifier); }
    void redo() { key(Qt::Key_Y, Qt::ControlModifier); }
};

TEST_F(UndoWindowTest, ADeletedSubtreeComesBackWithEveryNoteFromTheNoteAndFromTheOutline) {
    for (const bool fromOutline : {false, true}) {
        SCOPED_TRACE(fromOutline ? "outline" : "note");
        main().ResetToNewDocument();
        // a (note "a", "note a") > b (note "b"), then c; a is deleted with its
        // sub-heading while its note has uncommitted typing.
        type(QStringLiteral("a\nnote a"));
        click("spAddNode");
        type(QStringLiteral("b"));
        click("spLevelDown");
        click("spAddNode");
        type(QStringLiteral("c"));
        clickRow(0);
        ASSERT_EQ(outline(), "a@1 b@2 c@1");
        type(QStringLiteral("typed "));
        const TMain::SavedFiles beforeDelete = main().FilesAsSaved();
        key(Qt::Key_Delete, Qt::ControlModifier);
        ASSERT_EQ(outline(), "c@1");
        const TMain::SavedFiles afterDelete = main().FilesAsSaved();

        if (fromOutline)
            tree().setFocus(Qt::MouseFocusReason);
        undo();
        EXPECT_EQ(outline(), "typed a@1 b@2 c@1");
        EXPECT_TRUE(main().FilesAsSaved() == beforeDelete);
        EXPECT_EQ(selected(), 1);
        EXPECT_EQ(window().Note().Text(), "typed a\r\nnote a\r\n");
        EXPECT_EQ(window().Note().SelStart(), 6) << "the caret where it was";

        if (fromOutline)
            tree().setFocus(Qt::MouseFocusReason);
        redo();
        EXPECT_EQ(outline(), "c@1");
        EXPECT_TRUE(main().FilesAsSaved() == afterDelete);
    }
}

TEST_F(UndoWindowTest, LevelRightIsUndoneAndRedoneWithEitherRedoKey) {
    type(QStringLiteral("one"));
    click("spAddNode");
    type(QStringLiteral("two"));
    click("spLevelDown");
    ASSERT_EQ(outline(), "one@1 two@2");
    ASSERT_EQ(selected(), 2) << "two went into one, which opened";

    undo();
    EXPECT_EQ(outline(), "one@1 two@1");
    EXPECT_EQ(selected(), 2);
    EXPECT_EQ(window().Note().Text(), "two\r\n");

    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(outline(), "one@1 two@2");
    EXPECT_EQ(selected(), 2);
    undo();
    redo();
    EXPECT_EQ(outline(), "one@1 two@2");
}

TEST_F(UndoWindowTest, ASplitUndoneIsOneHeadingWithTheSameNoteAndTheCaretAtTheSplit) {
    type(QStringLiteral("first\nsecond"));
    clickRow(0);
    window().Note().SetSelStart(9); // "first\r\nse|cond"
    settle();
    const TMain::SavedFiles before = main().FilesAsSaved();
    click("spSplit");
    ASSERT_EQ(outline(), "first@1 cond@1");

    undo();
    EXPECT_EQ(outline(), "first@1");
    EXPECT_TRUE(main().FilesAsSaved() == before);
    EXPECT_EQ(window().Note().Text(), "first\r\nsecond\r\n");
    EXPECT_EQ(window().Note().SelStart(), 9);
    redo();
    EXPECT_EQ(outline(), "first@1 cond@1");
    EXPECT_EQ(window().Note().Text(), "first\r\nse\r\n");
}

TEST_F(UndoWindowTest, TypingIsUndoneAcrossAChangeOfHeading) {
    type(QStringLiteral("one"));
    click("spAddNode");
    type(QStringLiteral("two"));
    clickRow(0);
    type(QStringLiteral("X"));
    ASSERT_EQ(window().Note().Text(), "Xone\r\n");

    undo();
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(window().Note().Text(), "one\r\n");
    undo();
    EXPECT_EQ(selected(), 2) << "back in the other heading";
    EXPECT_EQ(window().Note().Text(), "");
    // As a save would write the new heading: its empty note not yet committed.
    EXPECT_EQ(outline(), "one@1 @1");
    EXPECT_EQ(focused(), &note());

    redo();
    EXPECT_EQ(selected(), 2);
    EXPECT_EQ(window().Note().Text(), "two\r\n");
    redo();
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(window().Note().Text(), "Xone\r\n");
    EXPECT_EQ(outline(), "Xone@1 two@1");
}

TEST_F(UndoWindowTest, ARunOfTypingEndsAtACaretMoveAndAtAPause) {
    type(QStringLiteral("ab"));
    key(Qt::Key_Left);
    type(QStringLiteral("X"));
    ASSERT_EQ(window().Note().Text(), "aXb");
    undo();
    EXPECT_EQ(window().Note().Text(), "ab\r\n");
    EXPECT_EQ(window().Note().SelStart(), 1);

    type(QStringLiteral("c"));
    QTest::qWait(QtMemo::PauseMs + 200);
    type(QStringLiteral("d"));
    undo();
    EXPECT_EQ(window().Note().Text(), "acb\r\n");
    undo();
    undo();
    EXPECT_EQ(window().Note().Text(), "");
    EXPECT_EQ(main().DocModified(), 0) << "back at the new document";
}

TEST_F(UndoWindowTest, ARunEndedByACaretMoveIsRedoneWithTheCaretAfterWhatWasTyped) {
    type(QStringLiteral("見出し"));
    key(Qt::Key_Return);
    type(QStringLiteral("本文"));
    // The moves end the run; the caret goes to the start of the note.
    key(Qt::Key_Up);
    key(Qt::Key_Home);
    ASSERT_EQ(window().Note().SelStart(), 0);
    undo();
    EXPECT_EQ(window().Note().Text(), "");
    redo();
    const std::string typed = ToSjis(QString::fromUtf8("見出し\r\n本文"));
    EXPECT_EQ(window().Note().Text(), typed + "\r\n");
    EXPECT_EQ(window().Note().SelStart(), static_cast<int>(typed.size()))
        << "the caret is where the typing left it";
    EXPECT_EQ(window().Note().SelLength(), 0);

    // A line longer than a stored line comes back stored in pieces: the caret
    // is after the same character.
    key(Qt::Key_Return);
    type(QString(300, u'x'));
    key(Qt::Key_Home);
    undo();
    redo();
    const std::string pieces = std::string(255, 'x') + "\r\n" + std::string(45, 'x');
    EXPECT_EQ(window().Note().Text(), typed + "\r\n" + pieces + "\r\n");
    EXPECT_EQ(window().Note().SelStart(), static_cast<int>((typed + "\r\n" + pieces).size()));
}

} // namespace
} // namespace moriso
