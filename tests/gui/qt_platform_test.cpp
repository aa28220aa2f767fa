// The platform pieces over Qt: the failure display and the notify backstop, the
// save question, the file dialog, the clipboard and the wait cursor; and the
// program started without a display.

#include "qt/qt_platform.h"

#include "gui_support.h"
#include "platform/errors.h"
#include "qt/application.h"
#include "qt/main_window.h"
#include "qt/sjis_text.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace moriso {
namespace {

using gui::Activate;
using gui::AnswerNextModal;

// Runs the Qt platform pieces for real and checks what a user would see. A modal box or dialog
// blocks the call that opens it, so a test first arms an answer with AnswerNextModal and only then
// makes that call; the armed lambda notes what is on screen and closes it. ShownBox carries those
// notes out of the lambda, so the expectations can run after the box is gone. The start-up cases
// instead launch the built program as a separate process and look at its exit code and output.
struct ShownBox {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
};

// A key of a kana keyboard, as X delivers it: the key code is the character's.
void kanaKey(QMessageBox& box, char16_t kana, Qt::KeyboardModifiers mods) {
    // Keys go to the focused widget, as from a real keyboard. The box itself is the fallback when
    // nothing has the focus.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &box;
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key(kana), QString(QChar(kana)), mods);
}

// A key of the kana layout (setxkbmap -layout jp -variant kana) as X delivers
// it: the keysym of the half-width kana, with no text and no Qt key code.
void kanaLayoutKey(QMessageBox& box, quint32 keysym) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &box;
    // The keysym travels as the native virtual key, the fifth argument. With Key_unknown and an
    // empty text it is the only thing that tells one such key from another.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, 0, keysym, 0, QString());
    QApplication::sendEvent(target, &press);
}

// The box as the user sees it; buttons from left to right.
ShownBox read(QMessageBox& box) {
    ShownBox shown{box.text(), box.windowTitle(), box.icon(), {}, {}};
    // A box without a default button leaves the field as an empty string.
    if (box.defaultButton())
        shown.defaultButton = box.defaultButton()->text();
    QList<QAbstractButton*> buttons = box.buttons();
    // The order of buttons() need not be the order on screen, so the buttons are sorted by their
    // global x position. That needs a box already laid out, which is why read() is called while
    // the box is showing.
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    for (QAbstractButton* button : buttons)
        shown.buttons << button->text();
    return shown;
}

// Waits for the failure box, reads it and presses its OK.
std::shared_ptr<ShownBox> answerFailure() {
    // The box comes up only after this function has returned, so the lambda and the caller share
    // the struct. Until the box is answered the caller sees empty fields.
    auto shown = std::make_shared<ShownBox>();
    AnswerNextModal<QMessageBox>([shown](QMessageBox& box) {
        *shown = read(box);
        box.button(QMessageBox::Ok)->click();
    });
    return shown;
}

TEST(FailureDisplay, ShowsTheMessageWithAFullStopUnderTheTitleWithTheStopIcon) {
    MainWindow window(Application::Instance()->Failures(), SystemFileSystem());
    window.ShowFirst();
    ASSERT_TRUE(Activate(window));

    // A real failure of a command: Add text with a line longer than a block.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.txt"));
    // One line of 5000 bytes with no line break in it.
    std::ofstream(file.toStdString(), std::ios::binary) << std::string(5000, 'x');
    QTest::keyClicks(&window.NoteEdit(), QStringLiteral("kept"));
    // Both answers are armed before the key is pressed, since the one Ctrl+A leads to the file
    // dialog and then to the failure box. The expectations read the result straight after
    // keyClick, so both must have been closed by then.
    AnswerNextModal<QFileDialog>([&](QFileDialog& dialog) { gui::ChooseFile(dialog, file); });
    const auto shown = answerFailure();
    QTest::keyClick(&window.NoteEdit(), Qt::Key_A, Qt::ControlModifier);

    EXPECT_EQ(shown->text, QString::fromUtf8("行が長すぎます。"));
    EXPECT_EQ(shown->title, QString::fromUtf8("【Moriso倶楽部】アプリケーション ver2.0"));
    EXPECT_EQ(shown->icon, QMessageBox::Critical);
    EXPECT_EQ(shown->buttons.size(), 1);

    // The program goes on where the command left it.
    EXPECT_TRUE(window.isVisible());
    // Nothing of the refused line has reached the note, and the text typed before the command is
    // still there.
    EXPECT_EQ(window.Note().Text(), "kept");
    // The dialogs took the activation away, so the window is made active again before the focus is
    // checked.
    ASSERT_TRUE(Activate(window));
    EXPECT_EQ(QApplication::focusWidget(), &window.NoteEdit());
    QTest::keyClicks(&window.NoteEdit(), QStringLiteral("!"));
    EXPECT_EQ(window.Note().Text(), "kept!");
}

// The limit counts code page 932 bytes, not characters, and never splits a character. "x" and 127
// あ make 1 + 254 = 255 bytes and fit exactly, while 128 あ make 256 and lose the last one. An
// e-acute counts as one byte but is still shown as itself, so with 254 "y" it fills the limit and
// the "z" is dropped.
TEST(FailureDisplay, CutsTheMessageAt255CodePage932Bytes) {
    const std::string a = "\xe3\x81\x82"; // あ, 2 bytes in code page 932
    const std::string e = "\xc3\xa9";     // e-acute, read as the one byte "?"
    struct Case {
        std::string message;
        QString shown;
    };
    std::string kana;
    for (int i = 0; i < 128; ++i)
        kana += a;
    // left() counts UTF-16 units; あ is one unit, so this is 127 whole characters, or 254 bytes in
    // code page 932.
    const QString kept127 = QString::fromStdString(kana).left(127);
    const std::vector<Case> cases = {
        {std::string(300, 'x'), QString(255, QChar(u'x'))},
        {kana, kept127}, // 256 bytes: the 128th あ would end at byte 256
        {"x" + kana, QStringLiteral("x") + kept127},
        {e + std::string(254, 'y') + "z", QString::fromStdString(e + std::string(254, 'y'))},
        {"ファイル /tmp/" + e + " は開けません",
         QString::fromStdString("ファイル /tmp/" + e + " は開けません")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.size());
        // The full stop is added after the cut and is not counted in the 255 bytes.
        EXPECT_EQ(QtFailureDisplay::BoxText(c.message), c.shown + QString::fromUtf8("。"));
    }
}

// Throws from inside event delivery, as a handler that forgot its guard would.
class Thrower : public QObject {
protected:
    // Only the User event throws; other events take the normal path, so the object can be created
    // and destroyed as usual.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User)
            throw EListError(msg::ListIndex);
        return QObject::event(event);
    }
};

TEST(FailureDisplay, TheBackstopShowsAFailureThatLeftAnEventHandler) {
    Thrower thrower;
    const auto shown = answerFailure();
    // The event is on the heap because the queue takes ownership of a posted event and deletes it
    // after delivery.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    // Set by a timer started after the throwing event was posted, so it shows that events are
    // still delivered once the failure has been raised.
    bool later = false;
    QTimer::singleShot(0, [&] { later = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return later && !shown->text.isEmpty(); }, 5000));
    EXPECT_EQ(shown->text, QString::fromUtf8("リストのインデックスが範囲を超えています。"));
    EXPECT_EQ(shown->icon, QMessageBox::Critical);
}

TEST(FailureDisplay, CancelsTheMouseCaptureAndDropsAFailureRaisedWhileItShows) {
    QtFailureDisplay display(Application::Title());
    QWidget capturing;
    ASSERT_TRUE(Activate(capturing));
    // Only a visible widget can grab the mouse, so the window is activated first.
    capturing.grabMouse();
    ASSERT_EQ(QWidget::mouseGrabber(), &capturing);

    // Starts as the grabbing widget, not null, so that the null expected below can only come from
    // the lambda having run with the capture already released.
    QWidget* grabberDuringBox = &capturing;
    bool nestedReturned = false;
    int boxesDuringNested = 0;
    AnswerNextModal<QMessageBox>([&](QMessageBox& box) {
        grabberDuringBox = QWidget::mouseGrabber();
        EXPECT_TRUE(display.Showing());
        // Called while the first box is still open. It has to return at once without a box of its
        // own; the flag after it shows that it came back.
        display.ShowFailure("second");
        nestedReturned = true;
        // topLevelWidgets() also lists hidden widgets, so only visible message boxes are counted.
        // One means that just the first box is up.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w) && w->isVisible())
                ++boxesDuringNested;
        box.button(QMessageBox::Ok)->click();
    });
    display.ShowFailure("first");
    EXPECT_EQ(grabberDuringBox, nullptr);
    EXPECT_TRUE(nestedReturned);
    EXPECT_EQ(boxesDuringNested, 1);
    EXPECT_FALSE(display.Showing());
}

TEST(SaveQuestion, AsksUnderTheWarningCaptionAndMapsEveryAnswer) {
    QWidget parent;
    ASSERT_TRUE(Activate(parent));
    QtMessageDialog dialog(&parent);
    struct Case {
        const char* how;
        std::function<void(QMessageBox&)> answer;
        SaveAnswer expected;
    };
    // Compares the full button text, including the "&" that marks the Alt key. The cast in the
    // last return gives both returns the same type, without which the lambda would not compile.
    const auto buttonWith = [](QMessageBox& box, const char* text) {
        for (QAbstractButton* b : box.buttons())
            if (b->text() == QString::fromUtf8(text))
                return b;
        return static_cast<QAbstractButton*>(nullptr);
    };
    const std::vector<Case> cases = {
        {"Enter on the default button", [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); },
         SaveAnswer::Yes},
        {"click はい", [&](QMessageBox& b) { buttonWith(b, "はい(&Y/ﾊ)")->click(); },
         SaveAnswer::Yes},
        {"click いいえ", [&](QMessageBox& b) { buttonWith(b, "いいえ(&N/ｲ)")->click(); },
         SaveAnswer::No},
        {"click ｷｬﾝｾﾙ", [&](QMessageBox& b) { buttonWith(b, "ｷｬﾝｾﾙ")->click(); },
         SaveAnswer::Cancel},
        {"key Y", [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Y); }, SaveAnswer::Yes},
        {"Alt+Y", [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Y, Qt::AltModifier); },
         SaveAnswer::Yes},
        {"key N", [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_N); }, SaveAnswer::No},
        {"Alt+N", [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_N, Qt::AltModifier); },
         SaveAnswer::No},
        // A kana keyboard types ﾊ and ｲ on their keys; they reach the focused button.
        {"kana ﾊ", [](QMessageBox& b) { kanaKey(b, u'ﾊ', Qt::NoModifier); }, SaveAnswer::Yes},
        {"Alt+kana ﾊ", [](QMessageBox& b) { kanaKey(b, u'ﾊ', Qt::AltModifier); },
         SaveAnswer::Yes},
        {"kana ｲ", [](QMessageBox& b) { kanaKey(b, u'ｲ', Qt::NoModifier); }, SaveAnswer::No},
        {"Alt+kana ｲ", [](QMessageBox& b) { kanaKey(b, u'ｲ', Qt::AltModifier); },
         SaveAnswer::No},
        {"kana layout ﾊ", [](QMessageBox& b) { kanaLayoutKey(b, 0x4CA); }, SaveAnswer::Yes},
        {"kana layout ｲ", [](QMessageBox& b) { kanaLayoutKey(b, 0x4B2); }, SaveAnswer::No},
        {"a key of no button", [](QMessageBox& b) {
             // Neither H nor ﾎ may close the box. Had one of them answered Yes or No, the result
             // would not be the Cancel that Escape gives at the end.
             QTest::keyClick(&b, Qt::Key_H);
             kanaKey(b, u'ﾎ', Qt::NoModifier);
             QTest::keyClick(&b, Qt::Key_Escape);
         },
         SaveAnswer::Cancel},
        {"Escape", [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }, SaveAnswer::Cancel},
        {"close box", [](QMessageBox& b) { b.close(); }, SaveAnswer::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ShownBox shown;
        bool leftOpen = false;
        const auto answered = AnswerNextModal<QMessageBox>([&](QMessageBox& box) {
            // Read before the answer is given, because the answer closes the box.
            shown = read(box);
            c.answer(box);
            // A key that answered nothing must fail the case, not hang the test.
            QTimer::singleShot(2000, &box, [&box, &leftOpen] {
                // The box is the timer's context object, so the callback is dropped if the box is
                // destroyed within the two seconds. It runs only while the box still exists, and
                // done() then ends the modal loop so that AskSave can return.
                leftOpen = true;
                box.done(0);
            });
        });
        EXPECT_EQ(dialog.AskSave(), c.expected);
        // Shows that a box really came up and the lambda ran, so the values in shown are from this
        // case.
        EXPECT_TRUE(*answered);
        EXPECT_FALSE(leftOpen);
        EXPECT_EQ(shown.title, QString::fromUtf8("警告"));
        EXPECT_EQ(shown.text, QString::fromUtf8("セーブしますか?"));
        EXPECT_EQ(shown.icon, QMessageBox::Warning);
        EXPECT_EQ(shown.buttons,
                  (QStringList{QString::fromUtf8("はい(&Y/ﾊ)"), QString::fromUtf8("いいえ(&N/ｲ)"),
                               QString::fromUtf8("ｷｬﾝｾﾙ")}));
        // The default is the leftmost button, はい, which is why plain Enter means Yes.
        EXPECT_EQ(shown.defaultButton, shown.buttons.front());
    }
}

TEST(FileDialog, FiltersBecomeQtNameFiltersAndStarDotStarMeansEveryFile) {
    // In a Qt filter "*.*" asks for a dot in the name, so it becomes "*" and names without an
    // extension are listed too.
    EXPECT_EQ(QtFileDialog::NameFilters("すべてのファイル(*.*)|*.*"),
              QStringList{QString::fromUtf8("すべてのファイル(*.*) (*)")});
    // Each letter of the extension becomes a pair such as [Tt], so the match ignores case even
    // where file names are case-sensitive. The digit in "T1" stays as it is, and the ";" between
    // patterns becomes a space.
    EXPECT_EQ(QtFileDialog::NameFilters("ファイル(*.Trr)|*.Trr|テキスト|*.txt;メモ*.T1"),
              (QStringList{QString::fromUtf8("ファイル(*.Trr) (*.[Tt][Rr][Rr])"),
                           QString::fromUtf8("テキスト (*.[Tt][Xx][Tt] メモ*.[Tt]1)")}));
    EXPECT_TRUE(QtFileDialog::NameFilters("").isEmpty());
}

TEST(FileDialog, OffersTheFileNameChosenLast) {
    QTemporaryDir dir;
    // The name has no extension, so the dialog can offer it only if the "*.*" filter lets it
    // through.
    const QString chosen = dir.filePath(QString::fromUtf8("ノート"));
    std::ofstream(chosen.toStdString()) << "x";
    QWidget parent;
    ASSERT_TRUE(Activate(parent));
    QtFileDialog dialog(&parent, QtFileDialog::Mode::Open);
    dialog.SetFilter("すべてのファイル(*.*)|*.*");

    AnswerNextModal<QFileDialog>([&](QFileDialog& d) { gui::ChooseFile(d, chosen); });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), chosen.toStdString());

    QStringList offered;
    QString directory;
    // The second run notes what the dialog proposes before anything is chosen, then cancels.
    AnswerNextModal<QFileDialog>([&](QFileDialog& d) {
        offered = d.selectedFiles();
        directory = d.directory().absolutePath();
        d.reject();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(offered, QStringList{chosen});
    EXPECT_EQ(directory, dir.path());
    EXPECT_EQ(dialog.FileName(), chosen.toStdString()) << "a cancel keeps the name";
}

TEST(FileDialog, ShowsItsColumnsWholeAndInJapanese) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QString::fromUtf8("メモ.Txt"));
    std::ofstream(file.toStdString()) << std::string(15500, 'x');
    QWidget parent;
    ASSERT_TRUE(Activate(parent));
    QtFileDialog dialog(&parent, QtFileDialog::Mode::Open);
    dialog.SetFilter("すべてのファイル(*.*)|*.*");
    // This first run only makes the dialog remember the folder. The second run then opens there,
    // where the file is the sole entry and so is row 0.
    AnswerNextModal<QFileDialog>([&](QFileDialog& d) { gui::ChooseFile(d, file); });
    ASSERT_TRUE(dialog.Execute());

    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    const QDateTime modified = QFileInfo(file).lastModified();
    QSize size;
    QStringList shown;
    bool whole = true;
    AnswerNextModal<QFileDialog>([&](QFileDialog& d) {
        size = d.size();
        // "treeView" is the object name inside Qt's own widget dialog; a native dialog would have
        // no such child.
        auto* list = d.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        // The file model is filled in the background, so the row may not be there when the dialog
        // appears.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) > 0; }));
        // Delivers events still queued, such as a pending resize, before the column widths are
        // measured.
        QCoreApplication::processEvents();
        const QModelIndex row = list->model()->index(0, 0, list->rootIndex());
        // Columns 1 to 3 follow the name column, which is left out. A text counts as whole when it
        // is narrower than its column; the text of column 2 is checked for width only.
        for (int column = 1; column <= 3; ++column) {
            const QString text = row.siblingAtColumn(column).data().toString();
            shown << text;
            whole = whole && list->fontMetrics().horizontalAdvance(text) <
                                 list->header()->sectionSize(column);
        }
        d.reject();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_GE(size.width(), QtFileDialog::DialogSize.width());
    // Stops here if the lambda did not collect all three texts, since the next lines index into
    // the list.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], japanese.formattedDataSize(15500));
    EXPECT_EQ(shown[2], japanese.toString(modified, QLocale::ShortFormat));
    // Shows that the two locales write this date differently; if they did not, the check before it
    // would prove nothing about the language.
    EXPECT_NE(
        shown[2],
        QLocale(QLocale::English, QLocale::UnitedStates).toString(modified, QLocale::ShortFormat));
    EXPECT_TRUE(whole) << shown.join(u'|').toStdString();
}

TEST(Clipboard, LineBreaksAreCrLfInTheProgramAndCodePage932Holds) {
    QtClipboard clipboard;
    QClipboard* system = QGuiApplication::clipboard();

    clipboard.SetText("a\r\n" + ToSjis(QString::fromUtf8("日本")) + "\r\n");
    EXPECT_EQ(system->text(), QString::fromUtf8("a\n日本\n"));

    struct Case {
        QString system;
        std::string program;
    };
    // CR LF, a lone CR and a lone LF each become one CR LF, and the pair is not doubled. The emoji
    // is two UTF-16 units but one character, so with the e-acute it gives two "?" and not three.
    for (const Case& c : std::vector<Case>{
             {QStringLiteral("x\r\ny\rz\n"), "x\r\ny\r\nz\r\n"},
             {QString::fromUtf8("\xc3\xa9\xf0\x9f\x98\x80"), "??"},
         }) {
        system->setText(c.system);
        EXPECT_TRUE(clipboard.HasText());
        EXPECT_EQ(clipboard.Text(), c.program);
    }
    system->clear();
    EXPECT_FALSE(clipboard.HasText());
    EXPECT_EQ(clipboard.Text(), "");
}

TEST(ScreenCursor, TheWaitCursorIsOneSettingAndStaysBalanced) {
    {
        QtScreenCursor cursor;
        cursor.SetWait();
        // Qt keeps override cursors on a stack. The second SetWait must not push another one, or
        // the single SetDefault below would leave a wait cursor behind.
        cursor.SetWait();
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        cursor.SetDefault();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // A SetDefault with no wait cursor set must do no harm. The SetWait after it leaves one in
        // place for the destructor to take away.
        cursor.SetDefault();
        cursor.SetWait();
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "going away restores the cursor";
}

TEST(StartUp, WithoutADisplayTheProgramSaysHowToStartItInOneLine) {
    QProcess program;
    // Starts empty and gets only PATH and HOME, so no DISPLAY or Qt platform setting reaches the
    // program even if the tests themselves run with one.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("HOME"), qEnvironmentVariable("HOME"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(MORISO_APP_PATH), {});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_NE(program.exitCode(), 0);
    const QString err = QString::fromUtf8(program.readAllStandardError());
    // Exactly one line break, so any further message, from Qt as well, would fail the test.
    EXPECT_EQ(err.count(QChar(u'\n')), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("xvfb-run moriso")));
    EXPECT_TRUE(err.contains(QStringLiteral("DISPLAY")));
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
}

TEST(StartUp, VersionPrintsTheProgramsVersionInsteadOfOpeningADocument) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets Qt start without a screen, so the result does not depend on
    // where the tests run.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(MORISO_APP_PATH), {QStringLiteral("--version")});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.readAllStandardOutput(), QByteArray("moriso 2.0\n"));
    EXPECT_TRUE(program.readAllStandardError().isEmpty());
}

TEST(StartUp, AWrongCallPrintsTheUsageAndExits2WithOrWithoutADisplay) {
    struct Case {
        QStringList arguments;
        bool display;
        int exitCode;
        bool usageOnStdout;
    };
    const QString bogus = QStringLiteral("--bogus");
    // "a b" is one document too many. "-style" is also an option of Qt's own, yet it has to be
    // refused here like any other. The pairs that differ only in the display flag show that the
    // arguments are judged the same way without a display.
    for (const Case& c : {Case{{QStringLiteral("--help")}, true, 0, true},
                          Case{{QStringLiteral("--help")}, false, 0, true},
                          Case{{QStringLiteral("a"), QStringLiteral("b")}, true, 2, false},
                          Case{{QStringLiteral("a"), QStringLiteral("b")}, false, 2, false},
                          Case{{bogus}, true, 2, false},
                          Case{{bogus}, false, 2, false},
                          Case{{QStringLiteral("-x"), QStringLiteral("a")}, true, 2, false},
                          Case{{QStringLiteral("a"), QStringLiteral("-style")}, true, 2, false},
                          Case{{QStringLiteral("--"), QStringLiteral("a"), QStringLiteral("-b")}, false, 2, false}}) {
        SCOPED_TRACE(c.arguments.join(QChar(u' ')).toStdString() + (c.display ? " (display)" : " (none)"));
        QProcess program;
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("HOME"), qEnvironmentVariable("HOME"));
        // Without this line the child has neither a display nor a platform to fall back on, which
        // is the "(none)" half of the cases.
        if (c.display)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(MORISO_APP_PATH), c.arguments);
        ASSERT_TRUE(program.waitForFinished(30000));
        // The exit code means something only if the program ended by itself, so a crash is ruled
        // out first.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.exitCode);
        // Usage that was asked for goes to standard output with exit code 0; usage after a wrong
        // call goes to standard error with 2.
        const QByteArray usage = c.usageOnStdout ? program.readAllStandardOutput()
                                                 : program.readAllStandardError();
        EXPECT_TRUE(usage.contains("usage: moriso [DOCUMENT")) << usage.toStdString();
        // Only the "--bogus" cases also check that the message names the option at fault.
        if (c.arguments == QStringList{bogus}) {
            EXPECT_TRUE(usage.contains("unknown option --bogus")) << usage.toStdString();
        }
    }
}

} // namespace
} // namespace moriso
