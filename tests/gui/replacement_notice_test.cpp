// Characters a document cannot hold are stored as "?", never silently: which
// characters a text loses, and the notice the window shows when such text is
// typed or pasted into a note.

#include "gui_support.h"
#include "qt/application.h"
#include "qt/main_window.h"
#include "qt/replacement_notice.h"
#include "qt/sjis_text.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace moriso {
namespace {

TEST(CharactersReplaced, NamesEachCharacterThatLeavesAsAQuestionMarkOnce) {
    const struct {
        const char* text;
        const char* replaced;
    } cases[] = {
        {"plain ASCII? yes", ""},   {"日本語のメモ ｱｲｳ ①Ⅱ", ""}, // double-byte, half-width kana,
                                                                 // NEC extensions
        {"café ©½ é", "é©½"},       {"한국어", "한국어"},        {"emoji 😀 and 😀", "😀"},
        {"简体字: 门", "简门"}, // simplified forms Japanese does not use
        {"end\x1aof file", "\x1a"},
        // One JIS character under two Unicode names is stored as that character
        // and is no loss: the wave dash an input method types among them.
        {"〜 ¥ ‾ — − ‖ ¢ £ ¬", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CharactersReplaced(QString::fromUtf8(c.text)), QString::fromUtf8(c.replaced));
    }
    const QString lone(QChar(0xD83D)); // half of a surrogate pair
    EXPECT_EQ(CharactersReplaced(lone), lone);
}

class ReplacementNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        QGuiApplication::clipboard()->clear();
        window_ = std::make_unique<MainWindow>(Application::Instance()->Failures(), SystemFileSystem());
        window_->ShowFirst();
        ASSERT_TRUE(gui::Activate(*window_));
    }
    void TearDown() override {
        window_.reset();
        QGuiApplication::clipboard()->clear();
    }
    QPlainTextEdit& note() { return window_->NoteEdit(); }
    ReplacementNotice& notice() { return window_->Note().Notice(); }

    std::unique_ptr<MainWindow> window_;
};

TEST_F(ReplacementNoticeTest, TypedCharactersAreNamedAtOnceWithoutTakingTheFocus) {
    gui::TypeInto(&note(), QString::fromUtf8("日本語"));
    EXPECT_FALSE(notice().isVisible()) << "nothing is lost";

    gui::TypeInto(&note(), QString::fromUtf8("caf"));
    gui::TypeInto(&note(), QString::fromUtf8("é©"));
    ASSERT_TRUE(notice().isVisible());
    EXPECT_EQ(notice().Characters(), QString::fromUtf8("é©"));
    EXPECT_EQ(notice().text(), QString::fromUtf8("次の文字は文書に保存できないため「?」になります: "
                                                 "é (U+00E9), © (U+00A9)"));
    EXPECT_EQ(QApplication::focusWidget(), &note());
    gui::TypeInto(&note(), QStringLiteral("x"));
    EXPECT_EQ(note().toPlainText(), QString::fromUtf8("日本語café©x")) << "typing goes on";
    EXPECT_FALSE(notice().isVisible()) << "typing on puts the notice away";

    // What was stored is what the notice said.
    window_->Main().CommitNote(1);
    EXPECT_EQ(FromSjis(window_->Main().Doc().olTree.Items(1).Text()),
              QString::fromUtf8("日本語caf??x"));
}

TEST_F(ReplacementNoticeTest, PastedCharactersAreNamedWithTheirCodesUntilDismissed) {
    QGuiApplication::clipboard()->setText(QString::fromUtf8("안녕 😀 ok"));
    QTest::keyClick(&note(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(note().toPlainText(), QStringLiteral("?? ? ok"));
    ASSERT_TRUE(notice().isVisible());
    EXPECT_EQ(notice().Characters(), QString::fromUtf8("안녕😀"));
    EXPECT_TRUE(notice().text().endsWith(
        QString::fromUtf8("안 (U+C548), 녕 (U+B155), 😀 (U+1F600)")))
        << notice().text().toStdString();
    // Along the top of the text area: a maximized window cannot push it off screen.
    EXPECT_EQ(notice().geometry().top(), note().viewport()->geometry().top());

    // It does not go away by itself, however long the user reads.
    QTest::qWait(300);
    EXPECT_TRUE(notice().isVisible());
    // A second paste while it shows is added to the same notice.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("ü"));
    QTest::keyClick(&note(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(notice().Characters(), QString::fromUtf8("안녕😀ü"));

    // A click on it dismisses it; a new notice starts afresh.
    QTest::mouseClick(&notice(), Qt::LeftButton);
    EXPECT_FALSE(notice().isVisible());
    EXPECT_EQ(note().toPlainText(), QString::fromUtf8("?? ? ok?")) << "the click changed nothing";
    gui::TypeInto(&note(), QString::fromUtf8("½"));
    EXPECT_EQ(notice().Characters(), QString::fromUtf8("½"));
    QTest::keyClick(&note(), Qt::Key_Escape);
    EXPECT_FALSE(notice().isVisible()) << "Escape dismisses it too";
}

// Text a user drags into the note, or pastes with the middle button from the
// desktop's selection, reaches the editor's viewport, not the editor itself: it
// is named as typed text is.
TEST_F(ReplacementNoticeTest, DroppedAndMiddleClickPastedCharactersAreNamed) {
    QWidget* viewport = note().viewport();
    QMimeData data;
    data.setText(QString::fromUtf8("dropped é"));
    const QPointF at(5, 5);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    ASSERT_TRUE(note().toPlainText().contains(QStringLiteral("dropped"))) << "the drop went in";
    ASSERT_TRUE(notice().isVisible());
    EXPECT_EQ(notice().Characters(), QString::fromUtf8("é"));

    // The desktop's selection exists on X11, not on the offscreen platform.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        return;
    clipboard->setText(QString::fromUtf8("middle ©"), QClipboard::Selection);
    QTest::mouseClick(viewport, Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(note().toPlainText().contains(QStringLiteral("middle")));
    EXPECT_EQ(notice().Characters(), QString::fromUtf8("é©"));
}

// The notice stays along the top of the text area, clear of the scroll bar,
// when the window is resized while it shows.
TEST_F(ReplacementNoticeTest, TheNoticeFollowsTheEditorWhenTheWindowIsResized) {
    gui::TypeInto(&note(), QString::fromUtf8("é"));
    ASSERT_TRUE(notice().isVisible());
    for (const QSize size : {QSize(600, 450), QSize(900, 250)}) {
        SCOPED_TRACE(size.width());
        window_->resize(size);
        QCoreApplication::processEvents();
        const QRect area = note().viewport()->geometry();
        EXPECT_EQ(notice().geometry().left(), area.left());
        EXPECT_EQ(notice().geometry().width(), area.width());
        EXPECT_EQ(notice().geometry().top(), area.top());
    }
}

} // namespace
} // namespace moriso
