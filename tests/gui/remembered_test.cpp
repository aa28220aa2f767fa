// What the real window remembers between runs through the user's settings
// (QSettings in a scratch folder): its size, the pane width, each document's
// expanded headings, the recent documents of the ファイル menu (a missing one
// among them); and Save's question when another program changed the set.

#include "app/recent_documents.h"
#include "platform/file_system.h"
#include "gui_support.h"
#include "qt/application.h"
#include "qt/main_window.h"
#include "qt/panel.h"
#include "qt/qt_settings.h"
#include "qt/recovery_keeper.h"
#include "qt/replacement_notice.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

namespace moriso::gui {
namespace {

namespace fs = std::filesystem;

// Runs real MainWindow objects against a scratch folder made afresh for each test, and checks what
// one run leaves for the next. The fixture writes a small document as a set of files and points
// the configuration there before a test makes its QtSettings. Open gives a window those settings
// and, where wanted, a recording file system; OpenTheDocument gives it a recovery folder instead,
// the same for each window. The tests then drive the window by keys, menu signals and direct
// calls, and compare widgets and files. A modal box blocks the call that opens it, so its answer
// is arranged beforehand.
void Write(const fs::path& path, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are there for whatever reads next. Binary mode and an existing file's truncation make
    // the content exactly these bytes.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Returns the whole file with its line ends as they are, so that it can be compared byte for byte
// with what Write put there. A file that cannot be opened reads as an empty string.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class RememberedTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char name[] = "/tmp/moriso-remembered-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        scratch_ = name;
        ::setenv("XDG_CONFIG_HOME", (scratch_ / "config").c_str(), 1);
        UseConfigFolder();
        base_ = (scratch_ / "memo").string();
        // The tab makes B a child of A, so the headings count as 1 for A, 2 for B and 3 for C.
        Write(base_ + ".Trr", "A\r\n\tB\r\nC\r\n");
        Write(base_ + ".Txt", "A\r\nB\r\nC\r\n");
        // The length is given because the bytes hold zeros: without it the string would end at the
        // first one.
        Write(base_ + ".DAT", std::string("\0\0\1\0\1\0\1\0\2\0\1\0", 12));
    }
    void TearDown() override { fs::remove_all(scratch_); }

    // The window gets pointers and references, not copies. The callers declare settings and files
    // before the window, so that the window is destroyed first.
    std::unique_ptr<MainWindow> Open(QtSettings& settings, IFileSystem& files = SystemFileSystem()) {
        WindowServices services;
        services.settings = &settings;
        auto window = std::make_unique<MainWindow>(Application::Instance()->Failures(), files,
                                                   services);
        window->ShowFirst();
        Activate(*window);
        return window;
    }

    // A window with a recovery folder, so that windows on one document meet,
    // showing the document.
    std::unique_ptr<MainWindow> OpenTheDocument() {
        WindowServices services;
        services.recoveryFolder = (scratch_ / "state").string();
        auto window = std::make_unique<MainWindow>(Application::Instance()->Failures(),
                                                   SystemFileSystem(), services);
        window->ShowFirst();
        window->OpenFromCommandLine(base_);
        return window;
    }

    fs::path scratch_;
    // Path of the document without an extension; the set is this name with .Trr, .Txt and .DAT
    // added.
    std::string base_;
};

TEST_F(RememberedTest, SizePaneWidthAndExpandedHeadingsComeBackInTheNextRun) {
    {
        // The inner block ends the first run completely, window before settings, so the second run
        // can know only what was written to disk.
        QtSettings settings;
        auto window = Open(settings);
        window->OpenFromCommandLine(base_);
        window->Main().Doc().olTree.Items(1).Expand();
        // B lies under A, so A is expanded first; the second run must bring back both the
        // expansion and this selection.
        window->Main().Doc().olTree.SetSelectedItem(2);
        window->resize(900, 500);
        window->SetOutlineWidth(260);
        // Lets the pending resize and layout events take effect before the sizes are stored.
        QApplication::processEvents();
        window->Shutdown();
    }
    EXPECT_TRUE(fs::exists(scratch_ / "config" / "moriso" / "moriso.conf"));
    // QtProject.conf is where Qt's own parts, such as its file dialog, keep their state; the run
    // must leave none beside the program's file.
    EXPECT_FALSE(fs::exists(scratch_ / "config" / "QtProject.conf"));

    QtSettings settings;
    auto window = Open(settings);
    EXPECT_EQ(window->size(), QSize(900, 500));
    EXPECT_EQ(window->OutlineWidth(), 260);
    // The number the window reports and the width the panel really has are checked apart, since a
    // restored value might not reach the layout.
    EXPECT_EQ(window->OutlinePanel().width(), 260);
    window->OpenFromCommandLine(base_);
    EXPECT_TRUE(window->Main().Doc().olTree.Items(1).Expanded());
    EXPECT_EQ(window->Main().Doc().olTree.SelectedItem(), 2);
    // The selected heading is B, so its own line of the .Txt file shows, with the CR LF turned
    // into a single line feed.
    EXPECT_EQ(window->NoteEdit().toPlainText(), QStringLiteral("B\n"));
}

TEST_F(RememberedTest, RecentDocumentsAreListedAboveExitAndAMissingOneOffersItsRemoval) {
    QtSettings settings;
    // Noted before the document is opened, so the missing one is the older entry and comes second
    // in the list.
    RecentDocuments(settings).Note((scratch_ / "gone").string());
    auto window = Open(settings);
    window->OpenFromCommandLine(base_);
    auto* file = window->menuBar()->findChild<QMenu*>(QStringLiteral("mmFile"));
    ASSERT_NE(file, nullptr);
    // The signal is sent by hand: it makes the window bring the list up to date without a popup
    // that would wait for the user.
    emit file->aboutToShow();
    const QList<QAction*> recent = window->RecentActions();
    ASSERT_EQ(recent.size(), 2);
    EXPECT_EQ(recent[0]->text(), QStringLiteral("&1 ") + QString::fromStdString(base_));
    EXPECT_EQ(recent[1]->text(),
              QStringLiteral("&2 ") + QString::fromStdString((scratch_ / "gone").string()) +
                  QStringLiteral(" (見つかりません)"));
    // In the menu's order: the list, then 終了.
    const QList<QAction*> items = file->actions();
    EXPECT_LT(items.indexOf(recent[1]), items.indexOf(window->MenuAction(QStringLiteral("mnExit"))));

    QString asked;
    const auto answered = AnswerNextModal<QMessageBox>([&](QMessageBox& box) {
        asked = box.text();
        // Return presses the box's default button, which here has to be the one that removes the
        // entry.
        QTest::keyClick(&box, Qt::Key_Return);
    });
    recent[1]->trigger();
    EXPECT_TRUE(*answered);
    EXPECT_TRUE(asked.contains(QStringLiteral("見つかりません"))) << asked.toStdString();
    EXPECT_EQ(RecentDocuments(settings).Paths(), std::vector<std::string>{base_});
    // The entry leaves the menu's list at once, without another aboutToShow.
    EXPECT_EQ(window->RecentActions().size(), 1);
}

// Records the paths the window looks up.
class LookUps : public ForwardingFileSystem {
public:
    int Lstat(const std::string& path, FileInfo& info) override {
        // Recorded before the call is passed on, so a lookup that fails counts too.
        asked.push_back(path);
        return ForwardingFileSystem::Lstat(path, info);
    }
    int ListFolder(const std::string& folder, std::vector<std::string>& names) override {
        asked.push_back(folder);
        return ForwardingFileSystem::ListFolder(folder, names);
    }
    // Compares the start of the path as text, so the folder itself counts as well as what lies in
    // it.
    bool AskedUnder(const fs::path& folder) const {
        return std::any_of(asked.begin(), asked.end(), [&](const std::string& path) {
            return path.starts_with(folder.string());
        });
    }
    std::vector<std::string> asked;
};

TEST_F(RememberedTest, StartUpLooksUpNoRecentDocumentAndTheMenuLooksThemUpThroughTheWindowsFiles) {
    // A folder that may not answer (a share gone away) holds up no start-up.
    fs::create_directories(scratch_ / "far");
    Write(scratch_ / "far" / "doc.Trr", "A\r\n");
    // The link itself exists, so a plain Lstat finds it; the entry is marked as missing only if
    // the link's target is looked at.
    fs::create_symlink(scratch_ / "nowhere.Trr", scratch_ / "far" / "broken.Trr");
    QtSettings settings;
    RecentDocuments(settings).Note((scratch_ / "far" / "broken").string());
    // The later entry is listed first: doc becomes recent[0] and broken recent[1].
    RecentDocuments(settings).Note((scratch_ / "far" / "doc").string());
    LookUps files;
    auto window = Open(settings, files);
    // Must stand before aboutToShow, because the record only grows and the menu's own lookups
    // would be in it.
    EXPECT_FALSE(files.AskedUnder(scratch_ / "far"));

    auto* file = window->menuBar()->findChild<QMenu*>(QStringLiteral("mmFile"));
    ASSERT_NE(file, nullptr);
    emit file->aboutToShow();
    EXPECT_TRUE(files.AskedUnder(scratch_ / "far")) << "through the window's file system";
    const QList<QAction*> recent = window->RecentActions();
    ASSERT_EQ(recent.size(), 2);
    EXPECT_FALSE(recent[0]->text().endsWith(QStringLiteral(" (見つかりません)")));
    EXPECT_TRUE(recent[1]->text().endsWith(QStringLiteral(" (見つかりません)")))
        << "a link that leads nowhere";
}

TEST_F(RememberedTest, SaveAfterAnotherProgramChangedTheSetAsksAndEachAnswerDoesWhatItSays) {
    QtSettings settings;
    auto window = Open(settings);
    window->OpenFromCommandLine(base_);
    const std::string theirs = "X\r\n";
    struct Case {
        const char* name;
        Qt::Key key;
        // Whether the answer lets Save overwrite the other program's text.
        bool written;
    };
    // The cases share one window and their order matters: the two refusals leave the work unsaved
    // for the next round, and the one that writes comes last. Return counts as a refusal because
    // いいえ is the default button.
    for (const Case& c : {Case{"Escape", Qt::Key_Escape, false}, Case{"いいえ by Return", Qt::Key_Return, false},
                          Case{"はい", Qt::Key_Y, true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Activate(*window));
        TypeInto(&window->NoteEdit(), QStringLiteral("z"));
        // Written after the window has loaded the document, so the file no longer matches what was
        // read: 3 bytes in place of 9.
        Write(base_ + ".Txt", theirs);
        QString asked;
        const auto answered = AnswerNextModal<QMessageBox>([&](QMessageBox& box) {
            asked = box.text();
            QTest::keyClick(&box, c.key);
        });
        QTest::keyClick(&window->NoteEdit(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(*answered);
        EXPECT_EQ(asked, QStringLiteral("他のプログラムが文書を変更しました。上書きしますか?"));
        // Both sides are truth values. After Escape the file still equals theirs and written is
        // false, so true meets true; after はい both are false.
        EXPECT_EQ(Read(base_ + ".Txt") == theirs, !c.written);
        EXPECT_EQ(window->Main().HasUnsavedWork(), !c.written);
    }
}

} // namespace
} // namespace moriso::gui

namespace moriso::gui {
namespace {

TEST_F(RememberedTest, ASecondWindowOpeningTheSameDocumentSaysSoAndAGoneWindowsClaimIsIgnored) {
    auto first = OpenTheDocument();
    EXPECT_FALSE(first->Notice().isVisible());
    {
        // Lives only in this block, so that once the first window is reset no window has the
        // document open when the third one starts.
        auto second = OpenTheDocument();
        EXPECT_EQ(second->Main().Doc().olTree.ItemCount(), 3) << "it opens all the same";
        EXPECT_TRUE(second->Notice().isVisible());
        EXPECT_TRUE(second->Notice().text().contains(QStringLiteral("別のウィンドウ")));
    }
    // The first window gone, its lock goes and the claim file it leaves, as a
    // crashed window leaves one, is ignored.
    first.reset();
    auto third = OpenTheDocument();
    EXPECT_FALSE(third->Notice().isVisible());
}

TEST_F(RememberedTest, TheOtherWindowNoticeAndALostCharacterShareOneNoticeThatTypingPutsAway) {
    auto first = OpenTheDocument();
    auto second = OpenTheDocument();
    QPlainTextEdit& note = second->NoteEdit();
    Activate(*second);
    note.setFocus();
    note.moveCursor(QTextCursor::End);
    // A character code page 932 has no code for, while the other notice shows.
    TypeInto(&note, QString::fromUtf8("é"));
    QCoreApplication::processEvents();
    QList<ReplacementNotice*> shown;
    // Searches all notices below the editor and not just the one Notice() returns, so a second one
    // laid over the first would be found.
    for (ReplacementNotice* notice : note.findChildren<ReplacementNotice*>())
        if (notice->isVisible())
            shown << notice;
    // Stops the test unless there is exactly one, since front() needs an element.
    ASSERT_EQ(shown.size(), 1) << "notices over one another hide each other";
    EXPECT_TRUE(shown.front()->text().contains(QStringLiteral("別のウィンドウ")));
    EXPECT_TRUE(shown.front()->text().contains(QStringLiteral("U+00E9")));
    // Typing on: it was read, and it no longer covers the note's first line.
    TypeInto(&note, QStringLiteral("x"));
    QCoreApplication::processEvents();
    for (ReplacementNotice* notice : note.findChildren<ReplacementNotice*>())
        EXPECT_FALSE(notice->isVisible()) << notice->text().toStdString();
}

TEST_F(RememberedTest, ThatNoRecoveryFileCanBeWrittenStaysWhileTheUserTypesUntilClicked) {
    auto window = OpenTheDocument();
    QPlainTextEdit& note = window->NoteEdit();
    Activate(*window);
    note.setFocus();
    // The keeper tells of its first failed write once; the writes go on failing.
    ASSERT_NE(window->Recovery(), nullptr);
    // Calls the keeper's callback directly, with a negative errno value, so no write has to be
    // made to fail. The keeper exists because OpenTheDocument sets a recovery folder.
    window->Recovery()->onFailure(-EACCES);
    // Adds a lost character to the notice already showing, so that the next typing has one message
    // to drop and one to keep.
    TypeInto(&note, QString::fromUtf8("é"));
    ReplacementNotice& notice = window->Notice();
    ASSERT_TRUE(notice.isVisible());
    EXPECT_TRUE(notice.text().contains(QStringLiteral("復元ファイルを書けません")));
    TypeInto(&note, QStringLiteral("typing on"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(notice.isVisible()) << "the failure goes on, and so does the word of it";
    EXPECT_TRUE(notice.text().contains(QStringLiteral("復元ファイルを書けません")));
    EXPECT_FALSE(notice.text().contains(QStringLiteral("U+00E9"))) << "what was read goes";
    QTest::mouseClick(&notice, Qt::LeftButton);
    EXPECT_FALSE(notice.isVisible());
}

TEST_F(RememberedTest, ASettingsFileThatCannotBeReadIsReportedAndTheProgramGoesOn) {
    // A folder where the file should be: neither read nor written as settings.
    fs::create_directories(scratch_ / "config" / "moriso" / "moriso.conf");
    // The folder must be in place before this line, since the problem is expected as soon as the
    // settings are constructed.
    QtSettings settings;
    EXPECT_FALSE(settings.Problem().isEmpty());
    EXPECT_TRUE(settings.Problem().contains(QStringLiteral("moriso.conf")));
    auto window = Open(settings);
    window->OpenFromCommandLine(base_);
    EXPECT_EQ(RecentDocuments(settings).Paths(), std::vector<std::string>{base_})
        << "the run keeps its settings in memory";
    window->Shutdown();
    // Still fails after the run, and the folder is still there: the settings were neither written
    // nor put in its place.
    EXPECT_FALSE(settings.Sync());
    EXPECT_TRUE(fs::is_directory(scratch_ / "config" / "moriso" / "moriso.conf"));
}

} // namespace
} // namespace moriso::gui
