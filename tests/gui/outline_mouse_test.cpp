// The outline under the mouse as the window system delivers it: presses,
// releases wherever the pointer ends up, double-clicks made of two presses, the
// scroll bars and the focus mark. Every mouse event goes to the window, so Qt
// itself picks the widget under the pointer, or the one that holds the mouse.

#include "gui_support.h"
#include "qt/application.h"
#include "qt/main_window.h"
#include "qt/outline_view.h"
#include "window_fixture.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>

namespace moriso {
namespace {

using gui::Activate;
using gui::AnswerNextModal;

class OutlineMouseTest : public gui::WindowTest {
protected:
    std::string caption(std::int32_t item) { return main().Doc().olTree.Items(item).Text(); }
    std::int32_t selected() { return main().Doc().olTree.SelectedItem(); }

    // A mouse event at `at` in `widget`'s coordinates, sent to the window.
    void mouse(QTest::MouseAction action, QWidget* widget, QPoint at) {
        QWindow* handle = window().windowHandle();
        const QPoint p = handle->mapFromGlobal(widget->mapToGlobal(at));
        switch (action) {
        case QTest::MousePress:
            QTest::mousePress(handle, Qt::LeftButton, {}, p);
            break;
        case QTest::MouseRelease:
            QTest::mouseRelease(handle, Qt::LeftButton, {}, p);
            break;
        case QTest::MouseClick:
            QTest::mouseClick(handle, Qt::LeftButton, {}, p);
            break;
        case QTest::MouseDClick:
            QTest::mouseDClick(handle, Qt::LeftButton, {}, p);
            break;
        case QTest::MouseMove:
            QTest::mouseMove(handle, p);
            break;
        }
    }
    void click(const char* button) {
        QToolButton* b = window().ToolButton(QString::fromUtf8(button));
        ASSERT_NE(b, nullptr) << button;
        mouse(QTest::MouseClick, b, b->rect().center());
    }
    void type(const QString& text) { gui::TypeInto(focused(), text); }

    QPoint rowPoint(int row) {
        tree().Sync();
        return tree().RowRect(row).center();
    }
    // Below the last row, inside the outline.
    QPoint emptyPoint() {
        tree().Sync();
        return QPoint(tree().viewport()->width() / 2, tree().viewport()->height() - 3);
    }
    // A point of the viewport's coordinates over the note editor.
    QPoint overEditor() {
        return tree().viewport()->mapFromGlobal(note().viewport()->mapToGlobal(QPoint(40, 40)));
    }
    void press(QPoint at) { mouse(QTest::MousePress, tree().viewport(), at); }
    void release(QPoint at) { mouse(QTest::MouseRelease, tree().viewport(), at); }

    // The lines the store holds for heading `item`.
    QString storedNote(std::int32_t item) {
        const NoteRange& range = main().Doc().RangeOf(item);
        QStringList lines;
        for (int i = 0; i < range.Count; ++i)
            lines << QString::fromStdString(main().Doc().NoteStore->Strings(range.Start + i));
        return lines.join(u'\n');
    }
};

// The steps by which a note was overwritten: a press on another heading whose
// release lands off the rows, then typing.
TEST_F(OutlineMouseTest, APressReleasedOffTheRowsShowsThePressedHeadingsNote) {
    const struct {
        const char* where;
        bool overEditor;
    } cases[] = {{"below the rows", false}, {"over the note editor", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        SetUp();
        type(QStringLiteral("AAA"));
        click("spAddNode");
        type(QStringLiteral("BBB"));

        press(rowPoint(0));
        const QPoint end = c.overEditor ? overEditor() : emptyPoint();
        mouse(QTest::MouseMove, tree().viewport(), end);
        release(end);
        EXPECT_EQ(selected(), 1);
        EXPECT_EQ(window().Note().Text(), "AAA\r\n");
        EXPECT_EQ(focused(), &note());

        type(QStringLiteral("X"));
        press(rowPoint(1));
        release(rowPoint(1));
        press(rowPoint(0));
        release(rowPoint(0));
        EXPECT_EQ(caption(1), "XAAA");
        EXPECT_EQ(caption(2), "BBB");
        EXPECT_EQ(storedNote(2), "BBB");
        TearDown();
    }
}

// Another window comes to the front between the press on a heading and its
// release: the heading's note is shown then, not when a release comes, which a
// dialog keeps from the window.
TEST_F(OutlineMouseTest, AWindowDeactivatedBeforeTheReleaseShowsThePressedHeadingsNote) {
    for (const bool dialog : {false, true}) {
        SCOPED_TRACE(dialog ? "a dialog of the program" : "another window");
        SetUp();
        type(QStringLiteral("AAA"));
        click("spAddNode");
        type(QStringLiteral("BBB"));
        ASSERT_EQ(window().Note().Text(), "BBB");

        press(rowPoint(0));
        ASSERT_EQ(selected(), 1);
        std::string shown;
        QString stored;
        const auto whileAway = [&] {
            EXPECT_FALSE(window().isActiveWindow());
            shown = window().Note().Text();
            stored = storedNote(2);
            release(rowPoint(0));
        };
        if (dialog) {
            const auto answered = AnswerNextModal<QMessageBox>([&](QMessageBox& box) {
                whileAway();
                box.button(QMessageBox::Ok)->click();
            });
            QMessageBox box(QMessageBox::Information, QStringLiteral("Moriso"), QStringLiteral("?"),
                            QMessageBox::Ok, &window());
            box.exec();
            ASSERT_TRUE(*answered);
        } else {
            QWidget other;
            other.resize(200, 100);
            ASSERT_TRUE(Activate(other));
            whileAway();
        }
        ASSERT_TRUE(Activate(window()));
        EXPECT_EQ(shown, "AAA\r\n");
        EXPECT_EQ(stored, QStringLiteral("BBB"));

        // Back in the window, typing goes into the highlighted heading's note.
        EXPECT_EQ(selected(), 1);
        note().setFocus(Qt::MouseFocusReason);
        QTest::keyClick(&note(), Qt::Key_Home, Qt::ControlModifier);
        type(QStringLiteral("X"));
        press(rowPoint(1));
        release(rowPoint(1));
        EXPECT_EQ(caption(1), "XAAA");
        EXPECT_EQ(caption(2), "BBB");
        EXPECT_EQ(storedNote(2), QStringLiteral("BBB"));
        TearDown();
    }
}

TEST_F(OutlineMouseTest, AFailingEnterKeepsTheSelectionAndThePendingLines) {
    type(QStringLiteral("one"));
    click("spAddNode");
    // A paste is refused past the store's lines; typing on past them is refused
    // only by the commit.
    QStringList lines;
    for (int i = 0; i < 16300; ++i)
        lines << QString::number(i);
    QGuiApplication::clipboard()->setText(lines.join(u'\n'));
    QTest::keyClick(&note(), Qt::Key_V, Qt::ControlModifier);
    for (int i = 0; i < 100; ++i)
        QTest::keyClick(&note(), Qt::Key_Return);
    const int typedLines = window().Note().LinesCount();
    ASSERT_GT(typedLines, 16368);
    const int storeBefore = main().Doc().NoteStore->Count();

    QString shown;
    const auto answered = AnswerNextModal<QMessageBox>([&](QMessageBox& box) {
        shown = box.text();
        box.button(QMessageBox::Ok)->click();
    });
    press(rowPoint(0));
    ASSERT_TRUE(*answered) << "the store refused the lines";
    EXPECT_FALSE(shown.isEmpty());
    release(rowPoint(0));

    EXPECT_EQ(selected(), 2) << "the selection stays with the note the editor holds";
    EXPECT_EQ(window().Note().LinesCount(), typedLines);
    EXPECT_TRUE(window().Note().Modified());
    EXPECT_EQ(main().Doc().NoteStore->Count(), storeBefore);
    EXPECT_EQ(caption(1), "one");
}

TEST_F(OutlineMouseTest, TheScrollBarScrollsWithoutTakingTheFocusOrCommitting) {
    for (int i = 0; i < 40; ++i)
        click("spAddNode");
    tree().Sync();
    note().setFocus(Qt::OtherFocusReason);
    type(QStringLiteral("pending"));
    const int storeLines = main().Doc().NoteStore->Count();
    QScrollBar* bar = tree().verticalScrollBar();
    // Qt shows a scroll bar once the range change has been posted through.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 2000));
    bar->setValue(bar->maximum());
    const int before = bar->value();

    mouse(QTest::MouseClick, bar, QPoint(bar->width() / 2, 3));
    EXPECT_LT(bar->value(), before) << "the click scrolled";
    EXPECT_EQ(focused(), &note());
    EXPECT_EQ(main().Doc().NoteStore->Count(), storeLines);
    EXPECT_TRUE(window().Note().Modified());
}

TEST_F(OutlineMouseTest, TheSelectedRowCarriesTheFocusMarkWhileTheOutlineHasTheFocus) {
    const auto marked = [&] {
        tree().viewport()->repaint();
        const QImage image = tree().viewport()->grab().toImage();
        for (int y = 0; y < OutlineView::RowHeight; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == OutlineView::FocusMarkColour)
                    return true;
        return false;
    };
    type(QStringLiteral("heading"));
    ASSERT_EQ(focused(), &note());
    EXPECT_FALSE(marked());
    tree().setFocus(Qt::TabFocusReason);
    ASSERT_EQ(focused(), &tree());
    EXPECT_TRUE(marked());
    note().setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(marked());
}

// Cut and Paste from the menu change the note while the outline keeps the
// focus; the key or press that then moves the selection stores the change into
// the heading it was made in, instead of loading the next note over it.
TEST_F(OutlineMouseTest, MenuCutOrPasteWhileTheOutlineHasTheFocusSurvivesTheNextMove) {
    const struct {
        const char* what;
        Qt::Key command;
        bool byKey;
        int row;
        const char* stored;
    } cases[] = {
        {"paste, then Down", Qt::Key_V, true, 1, "pasted one two"},
        {"cut, then a click on another heading", Qt::Key_X, false, 1, "two"},
        {"paste, then a click on the same heading", Qt::Key_V, false, 0, "pasted one two"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        type(QStringLiteral("one two"));
        click("spAddNode");
        type(QStringLiteral("h2"));
        press(rowPoint(0));
        release(rowPoint(0));
        tree().setFocus(Qt::TabFocusReason);
        ASSERT_EQ(focused(), &tree());
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted "));
        window().Note().SetSelStart(0);
        window().Note().SetSelLength(c.command == Qt::Key_X ? 4 : 0);
        QTest::keyClick(&tree(), c.command, Qt::ControlModifier);
        ASSERT_TRUE(window().Note().Modified());
        ASSERT_EQ(focused(), &tree());

        if (c.byKey) {
            QTest::keyClick(&tree(), Qt::Key_Down);
        } else {
            press(rowPoint(c.row));
            release(rowPoint(c.row));
        }
        EXPECT_EQ(selected(), c.row + 1);
        EXPECT_EQ(caption(1), c.stored);
        EXPECT_EQ(storedNote(1), QString::fromUtf8(c.stored));
        EXPECT_EQ(storedNote(2), QStringLiteral("h2"));
        EXPECT_EQ(window().Note().Text(), std::string(c.row == 0 ? c.stored : "h2") + "\r\n");
        TearDown();
    }
}

// A model of what the user did: every token typed, pasted or added from a file
// while heading H was highlighted belongs to H, and a cut takes H's last token. After every event
// with the button up, the editor holds exactly the highlighted heading's tokens and every other
// heading's stored note exactly its own; with the button down the stored notes still hold only
// their own tokens.
class RandomUse : public OutlineMouseTest {
protected:
    std::map<const TOutlineNode*, QStringList> expected_;
    // Every token ever given to the heading, cut ones included, in order.
    std::map<const TOutlineNode*, QStringList> given_;
    std::map<const TOutlineNode*, int> ids_;
    int typed_ = 0;

    static QStringList tokens(const QString& text) {
        QStringList out;
        static const QRegularExpression token(QStringLiteral("k\\d+n\\d+"));
        for (auto it = token.globalMatch(text); it.hasNext();)
            out << it.next().captured();
        return out;
    }
    const TOutlineNode& highlighted() {
        return main().Doc().olTree.Row(main().Doc().olTree.SelectedRow());
    }
    // A new token for the highlighted heading, expected at the end of its note.
    QString newToken() {
        const TOutlineNode* h = &highlighted();
        if (!ids_.count(h))
            ids_[h] = static_cast<int>(ids_.size());
        const QString token = QStringLiteral("k%1n%2").arg(ids_[h]).arg(typed_++);
        expected_[h] << token;
        given_[h] << token;
        return token;
    }
    void typeToken() {
        const QString token = newToken();
        QTest::keyClick(&note(), Qt::Key_End, Qt::ControlModifier);
        type(QStringLiteral(" ") + token);
    }
    // The menu commands through their shortcuts, sent to the focused control; the
    // caret and selection are set without moving the focus.
    void pasteToken() {
        QGuiApplication::clipboard()->setText(QStringLiteral(" ") + newToken());
        note().moveCursor(QTextCursor::End);
        QTest::keyClick(focused(), Qt::Key_V, Qt::ControlModifier);
    }
    void cutLastToken() {
        QStringList& own = expected_[&highlighted()];
        QTextCursor cursor = note().textCursor();
        cursor.clearSelection();
        if (!own.isEmpty()) {
            const QString text = note().toPlainText();
            const int at = static_cast<int>(text.lastIndexOf(own.last()));
            cursor.setPosition(at);
            cursor.setPosition(at + static_cast<int>(own.last().size()), QTextCursor::KeepAnchor);
            own.removeLast();
        }
        note().setTextCursor(cursor);
        QTest::keyClick(focused(), Qt::Key_X, Qt::ControlModifier);
    }
    void addTokenFile() {
        const QString file = files_.filePath(QStringLiteral("t%1.txt").arg(typed_));
        std::ofstream(file.toStdString(), std::ios::binary) << newToken().toStdString() << "\r\n";
        const auto answered = AnswerNextModal<QFileDialog>(
            [&](QFileDialog& dialog) { gui::ChooseFile(dialog, file); });
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        ASSERT_TRUE(*answered);
        // Offscreen, nothing activates the window again once the dialog has gone.
        ASSERT_TRUE(Activate(window()));
    }
    QTemporaryDir files_;
    void check(bool buttonDown, const std::string& step) {
        SCOPED_TRACE(step);
        const TOutlineNode* h = &highlighted();
        if (!buttonDown) {
            ASSERT_EQ(tokens(note().toPlainText()), expected_[h])
                << "the editor holds another note";
        }
        for (std::int32_t i = 1; i <= main().Doc().olTree.ItemCount(); ++i) {
            const TOutlineNode* n = &main().Doc().olTree.Items(i);
            const QStringList stored = tokens(storedNote(i));
            const QStringList& own = expected_[n];
            if (n == h || buttonDown) {
                // An earlier state of its own note: its tokens, in the order given.
                qsizetype next = 0;
                for (const QString& t : stored) {
                    const qsizetype at = given_[n].indexOf(t, next);
                    ASSERT_GE(at, 0) << "heading " << i << " holds " << t.toStdString();
                    next = at + 1;
                }
            } else
                ASSERT_EQ(stored, own) << "heading " << i;
        }
    }
};

TEST_F(RandomUse, TheEditorAlwaysHoldsTheHighlightedHeadingsNote) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        SetUp();
        expected_.clear();
        given_.clear();
        ids_.clear();
        // A, B with C under it (collapsed), D, E.
        typeToken();
        for (int i = 0; i < 4; ++i) {
            click("spAddNode");
            typeToken();
        }
        press(rowPoint(2));
        release(rowPoint(2));
        click("spLevelDown");
        ASSERT_EQ(main().Doc().olTree.RowCount(), 4);
        check(false, "setup");

        std::mt19937 random(seed);
        const auto pick = [&](int n) {
            return static_cast<int>(random() % static_cast<unsigned>(n));
        };
        const auto somewhere = [&] {
            switch (pick(4)) {
            case 0:
                return emptyPoint();
            case 1:
                return overEditor();
            default:
                return rowPoint(pick(main().Doc().olTree.RowCount()));
            }
        };
        const Qt::Key outlineKeys[] = {Qt::Key_Up,  Qt::Key_Down, Qt::Key_Home,
                                       Qt::Key_End, Qt::Key_Plus, Qt::Key_Minus};
        bool down = false;
        for (int step = 0; step < 150; ++step) {
            std::string what;
            const int action = pick(down ? 3 : 8);
            const bool inTree = focused() == &tree();
            if (down) {
                if (action == 0) {
                    what = "move";
                    mouse(QTest::MouseMove, tree().viewport(), somewhere());
                } else if (action == 1 && focused() == &tree()) {
                    what = "key while held";
                    QTest::keyClick(&tree(), outlineKeys[pick(6)]);
                } else {
                    what = "release";
                    release(somewhere());
                    down = false;
                }
            } else if (action == 0 || action == 1) {
                what = "press";
                press(somewhere());
                down = true;
            } else if (action == 2) {
                what = "double-click";
                mouse(QTest::MouseDClick, tree().viewport(),
                      rowPoint(pick(main().Doc().olTree.RowCount())));
            } else if (inTree && action == 3) {
                what = "menu paste in the outline";
                pasteToken();
            } else if (inTree && action == 4) {
                what = "menu cut in the outline";
                cutLastToken();
            } else if (inTree && action == 5) {
                what = "add text in the outline";
                addTokenFile();
            } else if (inTree) {
                what = "outline key";
                QTest::keyClick(&tree(), outlineKeys[pick(6)]);
            } else if (action == 3 || action == 6) {
                what = "type";
                typeToken();
            } else if (action == 4) {
                what = "Tab into the outline";
                tree().setFocus(Qt::TabFocusReason);
            } else {
                what = "click into the editor";
                mouse(QTest::MouseClick, note().viewport(), QPoint(30, 30));
            }
            check(down, std::to_string(step) + " " + what);
            if (HasFatalFailure())
                return;
        }
        if (down)
            release(emptyPoint());
        TearDown();
    }
}

} // namespace
} // namespace moriso
