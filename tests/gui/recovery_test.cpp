// Work that survives the program's end: a real window in a child process types,
// is killed or sent a termination signal, and the start that follows offers
// what it left, restored into a real window. Every folder the program keeps
// things in (state, settings, home) points at a scratch folder.

#include "files/recovery_store.h"
#include "gui_support.h"
#include "qt/application.h"
#include "qt/main_window.h"
#include "qt/recovery_keeper.h"
#include "qt/recovery_offer.h"
#include "qt/qt_settings.h"
#include "qt/session.h"

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace moriso::gui {
namespace {

namespace fs = std::filesystem;

// ---- The child: a session whose window types as the parent asks ----

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void Log(const std::string& line) {
    // One write a line, appended: a kill never leaves half a line behind it.
    std::ofstream(Env("MORISO_CHILD_LOG"), std::ios::app) << line << "\n" << std::flush;
}

TEST(RecoveryChild, DISABLED_Run) {
    SessionOptions options;
    options.timing = {std::atoi(Env("MORISO_CHILD_DEBOUNCE").c_str()),
                      std::atoi(Env("MORISO_CHILD_MAXWAIT").c_str())};
    const std::string mode = Env("MORISO_CHILD_MODE");
    options.started = [&](std::vector<MainWindow*>& windows) {
        MainWindow& window = *windows.front();
        RecoveryKeeper& keeper = *window.Recovery();
        keeper.onWriting = [](std::uint64_t hash) { Log("begin " + std::to_string(hash)); };
        keeper.onWritten = [](std::uint64_t hash) { Log("done " + std::to_string(hash)); };
        Activate(window);
        if (mode == "type") {
            TypeInto(&window.NoteEdit(), QString::fromStdString(Env("MORISO_CHILD_TEXT")));
            // The last three characters selected, the caret before them.
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(&window.NoteEdit(), Qt::Key_Left, Qt::ShiftModifier);
            Log("typed");
            return;
        }
        // "crash": typing and saving at random until killed; each save is logged
        // once it is done and the recovery file has gone with it.
        window.Main().SaveDocument(Env("MORISO_CHILD_DOC"));
        Log("saved");
        auto* timer = new QTimer(&window);
        auto random = std::make_shared<std::mt19937>(std::atoi(Env("MORISO_CHILD_SEED").c_str()));
        QObject::connect(timer, &QTimer::timeout, &window, [&window, random] {
            const unsigned roll = (*random)() % 40;
            if (roll == 0) {
                Log("saving");
                QTest::keyClick(&window.NoteEdit(), Qt::Key_S, Qt::ControlModifier);
                QApplication::processEvents();
                if (window.Main().DocModified() == 0)
                    Log("saved");
            } else if (roll == 1) {
                QTest::keyClick(&window.NoteEdit(), Qt::Key_Return);
            } else {
                QTest::keyClicks(&window.NoteEdit(), QString(QChar(u'a' + roll % 26)));
            }
        });
        timer->start(2);
    };
    // The session's exit code goes to the log; the process itself ends as every
    // test binary does, so that it leaves nothing behind for a leak check.
    Log("exit " + std::to_string(RunSession(*Application::Instance(), SystemFileSystem(), options)));
}

// ---- The parent ----

class RecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/moriso-recovery-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        scratch_ = name;
        for (const char* sub : {"state", "config", "home", "docs", "restored"})
            fs::create_directories(scratch_ / sub);
    }
    void TearDown() override { fs::remove_all(scratch_); }

    std::string Folder() const { return (scratch_ / "state" / "moriso").string(); }
    std::string LogPath() const { return (scratch_ / "child.log").string(); }

    pid_t StartChild(const std::vector<std::pair<std::string, std::string>>& vars) {
        fs::remove(LogPath());
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("XDG_STATE_HOME", (scratch_ / "state").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (scratch_ / "config").c_str(), 1);
            ::setenv("HOME", (scratch_ / "home").c_str(), 1);
            ::setenv("MORISO_CHILD_LOG", LogPath().c_str(), 1);
            for (const auto& [name, value] : vars)
                ::setenv(name.c_str(), value.c_str(), 1);
            ::execl("/proc/self/exe", "moriso_gui_tests", "--gtest_filter=RecoveryChild.DISABLED_Run",
                    "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }

    std::vector<std::string> LogLines() const {
        std::ifstream in(LogPath());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Waits until the log holds `line` after `after` lines; false after 20 s.
    bool WaitForLog(const std::string& line, std::size_t after = 0) const {
        for (int waited = 0; waited < 20000; waited += 5) {
            const std::vector<std::string> lines = LogLines();
            for (std::size_t i = after; i < lines.size(); ++i)
                if (lines[i] == line || (line.back() == '*' && lines[i].rfind(line.substr(0, line.size() - 1), 0) == 0))
                    return true;
            ::usleep(5000);
        }
        return false;
    }

    static int Reap(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }

    fs::path scratch_;
};

// Answers the start-up question with `key` on the box, as a user would.
std::shared_ptr<bool> AnswerRecovery(Qt::Key key, QString* asked = nullptr) {
    return AnswerNextModal<QMessageBox>([key, asked](QMessageBox& box) {
        if (asked)
            *asked = box.text();
        QTest::keyClick(&box, key);
    });
}

TEST_F(RecoveryTest, AKilledWindowsWorkIsOfferedAndRestoredAsItWas) {
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal == SIGKILL ? "SIGKILL" : "SIGTERM");
        // A long wait before writing: only SIGTERM's own write can keep the last
        // characters when it comes before the wait is over.
        const std::string debounce = signal == SIGKILL ? "50" : "60000";
        const pid_t child = StartChild({{"MORISO_CHILD_MODE", "type"},
                                        {"MORISO_CHILD_TEXT", "first line\n日本語のメモ"},
                                        {"MORISO_CHILD_DEBOUNCE", debounce},
                                        {"MORISO_CHILD_MAXWAIT", "60000"}});
        ASSERT_TRUE(WaitForLog("typed"));
        if (signal == SIGKILL) {
            ASSERT_TRUE(WaitForLog("done*"));
        }
        ::kill(child, signal);
        const int status = Reap(child);
        if (signal == SIGKILL) {
            EXPECT_TRUE(WIFSIGNALED(status));
        } else {
            // Ended by itself, nothing asked: a question would have kept it waiting.
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_TRUE(WaitForLog("exit " + std::to_string(128 + SIGTERM)));
        }

        RecoveryStore finder(SystemFileSystem(), Folder());
        QString asked;
        const auto answered = AnswerRecovery(Qt::Key_Return, &asked);
        std::vector<Recovered> offered = OfferRecoveries(finder, SystemFileSystem(), nullptr);
        EXPECT_TRUE(*answered);
        EXPECT_TRUE(asked.contains(QStringLiteral("NewFile"))) << asked.toStdString();
        EXPECT_TRUE(asked.contains(QStringLiteral("時刻: "))) << asked.toStdString();
        ASSERT_EQ(offered.size(), 1u);

        WindowServices services;
        services.recoveryFolder = (scratch_ / "restored").string();
        MainWindow window(Application::Instance()->Failures(), SystemFileSystem(), services);
        window.ShowFirst();
        ASSERT_TRUE(window.Restore(offered.front().state));
        offered.front().orphan.Remove(SystemFileSystem());
        EXPECT_EQ(window.NoteEdit().toPlainText(), QStringLiteral("first line\n日本語のメモ"));
        const QTextCursor cursor = window.NoteEdit().textCursor();
        EXPECT_EQ(cursor.selectedText(), QStringLiteral("本語のメモ").right(3));
        EXPECT_TRUE(window.Main().HasUnsavedWork());
        EXPECT_EQ(window.PathEdit().toPlainText(), QStringLiteral("NewFile"));
        // The restored window keeps its own file; the one it came from is gone.
        EXPECT_TRUE(fs::exists(window.RecoveryFiles()->Path()));
        EXPECT_TRUE(RecoveryStore(SystemFileSystem(), Folder()).Orphans().empty());
        window.Shutdown();
        EXPECT_FALSE(fs::exists(window.RecoveryFiles()->Path()))
            << "a window that closes leaves no recovery file";
    }
}

// Counts what the recovery file's keeper asks of the file system.
class CountingFileSystem : public ForwardingFileSystem {
public:
    int Unlink(const std::string& path) override {
        ++unlinks;
        return ForwardingFileSystem::Unlink(path);
    }
    int SyncFolder(const std::string& folder) override {
        ++folderSyncs;
        return ForwardingFileSystem::SyncFolder(folder);
    }
    int unlinks = 0;
    int folderSyncs = 0;
};

TEST_F(RecoveryTest, WithNothingUnsavedCaretMovesAskNothingOfTheDiskAndTheFileStillGoesAfterASave) {
    CountingFileSystem files;
    RecoveryStore store(files, Folder());
    std::string error;
    ASSERT_TRUE(store.Claim(error)) << error;
    bool unsaved = false;
    RecoveryState state;
    state.basePath = "NewFile";
    RecoveryKeeper keeper(store, [&] { return unsaved; }, [&] { return state; }, {60000, 60000});
    const auto moves = [&](int n) {
        const int before = files.unlinks + files.folderSyncs;
        for (int i = 0; i < n; ++i)
            keeper.Changed();
        return files.unlinks + files.folderSyncs - before;
    };
    // The first may make sure no file is left; the rest have nothing to do.
    moves(1);
    EXPECT_EQ(moves(200), 0);

    unsaved = true;
    keeper.Changed();
    ASSERT_TRUE(keeper.WriteNow());
    ASSERT_TRUE(fs::exists(store.Path()));
    // Saved: the file goes at the next change, and then nothing more is asked.
    unsaved = false;
    keeper.Changed();
    EXPECT_FALSE(fs::exists(store.Path()));
    EXPECT_EQ(moves(200), 0);
    // Unsaved work again, then discarded: the file written for it goes too.
    unsaved = true;
    keeper.Changed();
    ASSERT_TRUE(keeper.WriteNow());
    unsaved = false;
    keeper.Discard();
    EXPECT_FALSE(fs::exists(store.Path()));
    EXPECT_EQ(moves(50), 0);
}

TEST_F(RecoveryTest, DiscardLeavesNoRecoveryFileAndADamagedOneIsReportedAndKeptAside) {
    const pid_t child = StartChild({{"MORISO_CHILD_MODE", "type"},
                                    {"MORISO_CHILD_TEXT", "to be dropped"},
                                    {"MORISO_CHILD_DEBOUNCE", "20"},
                                    {"MORISO_CHILD_MAXWAIT", "60000"}});
    ASSERT_TRUE(WaitForLog("done*"));
    ::kill(child, SIGKILL);
    Reap(child);

    RecoveryStore finder(SystemFileSystem(), Folder());
    // 破棄 is the second button: Tab reaches it from the default.
    const auto answered = AnswerNextModal<QMessageBox>([](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons())
            if (button->text() == QStringLiteral("破棄"))
                button->click();
    });
    EXPECT_TRUE(OfferRecoveries(finder, SystemFileSystem(), nullptr).empty());
    EXPECT_TRUE(*answered);
    for (const auto& entry : fs::directory_iterator(Folder()))
        EXPECT_EQ(entry.path().extension(), ".lock") << entry.path();
    EXPECT_FALSE(fs::exists(Folder()) && [&] {
        for (const auto& entry : fs::directory_iterator(Folder()))
            if (entry.path().extension() == ".recovery")
                return true;
        return false;
    }());

    // A file cut short, as a full disk or a bad sector leaves it.
    const pid_t second = StartChild({{"MORISO_CHILD_MODE", "type"},
                                     {"MORISO_CHILD_TEXT", "kept aside"},
                                     {"MORISO_CHILD_DEBOUNCE", "20"},
                                     {"MORISO_CHILD_MAXWAIT", "60000"}});
    ASSERT_TRUE(WaitForLog("done*"));
    ::kill(second, SIGKILL);
    Reap(second);
    std::string recovery;
    for (const auto& entry : fs::directory_iterator(Folder()))
        if (entry.path().extension() == ".recovery")
            recovery = entry.path().string();
    ASSERT_FALSE(recovery.empty());
    fs::resize_file(recovery, fs::file_size(recovery) - 5);
    QString reported;
    const auto shown = AnswerNextModal<QMessageBox>([&](QMessageBox& box) {
        reported = box.text();
        box.accept();
    });
    EXPECT_TRUE(OfferRecoveries(finder, SystemFileSystem(), nullptr).empty());
    EXPECT_TRUE(*shown);
    EXPECT_TRUE(reported.contains(QStringLiteral("壊れている"))) << reported.toStdString();
    EXPECT_FALSE(fs::exists(recovery));
    bool aside = false;
    for (const auto& entry : fs::directory_iterator(Folder()))
        aside |= entry.path().string().rfind(recovery + ".damaged-", 0) == 0;
    EXPECT_TRUE(aside) << "the damaged file is kept beside the others";
    EXPECT_TRUE(reported.contains(QString::fromStdString(recovery)));
}

} // namespace
} // namespace moriso::gui

namespace moriso::gui {
namespace {

// Decoded and encoded again, the offered file's hash as the child logged it.
std::uint64_t HashOf(const RecoveryState& state) {
    const std::string bytes = EncodeRecovery(state);
    return Hash64(bytes.data(), bytes.size());
}

// A window typing and saving at random, killed at a random moment, again and
// again. After each kill the next start offers exactly the state of the last
// recovery file that was written whole, or nothing when the last thing that
// happened was a save (whose recovery file went with it). A write or a removal
// under way at the kill may have landed or not: either is right.
TEST_F(RecoveryTest, KilledAtRandomMomentsTheNextStartOffersTheLastWholeState) {
    const std::string doc = (scratch_ / "docs" / "typed").string();
    std::mt19937 random(20261220);
    int offeredSome = 0;
    int offeredNone = 0;
    constexpr int Runs = 300;
    for (int run = 0; run < Runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const pid_t child = StartChild({{"MORISO_CHILD_MODE", "crash"},
                                        {"MORISO_CHILD_DOC", doc},
                                        {"MORISO_CHILD_SEED", std::to_string(random())},
                                        {"MORISO_CHILD_DEBOUNCE", "5"},
                                        {"MORISO_CHILD_MAXWAIT", "20"}});
        ASSERT_TRUE(WaitForLog("saved"));
        ::usleep(static_cast<useconds_t>(random() % 150000));
        ::kill(child, SIGKILL);
        Reap(child);

        // What the log says could be on the disk: the last whole state (or none
        // after a save), and what was under way after it. A save under way ends
        // with the removal of the file, after any write it waited for, so until
        // it is logged done no file is right too.
        std::optional<std::uint64_t> whole;
        std::vector<std::optional<std::uint64_t>> acceptable;
        bool saving = false;
        const std::vector<std::string> lines = LogLines();
        for (const std::string& line : lines) {
            std::istringstream words(line);
            std::string what;
            std::uint64_t hash = 0;
            words >> what >> hash;
            if (what == "done") {
                whole = hash;
                acceptable.clear();
            } else if (what == "saved") {
                whole.reset();
                acceptable.clear();
                saving = false;
            } else if (what == "begin") {
                acceptable.push_back(hash);
            } else if (what == "saving") {
                saving = true;
            }
        }
        if (saving)
            acceptable.push_back(std::nullopt);
        acceptable.push_back(whole);

        RecoveryStore finder(SystemFileSystem(), Folder());
        std::vector<Orphan> orphans = finder.Orphans();
        ASSERT_LE(orphans.size(), 1u);
        std::optional<std::uint64_t> offered;
        if (!orphans.empty()) {
            const std::optional<RecoveryState> state = orphans.front().Read(SystemFileSystem());
            ASSERT_TRUE(state) << "a recovery file is never left damaged";
            EXPECT_TRUE(state->modified);
            offered = HashOf(*state);
            orphans.front().Remove(SystemFileSystem());
            ++offeredSome;
        } else {
            ++offeredNone;
        }
        EXPECT_NE(std::find(acceptable.begin(), acceptable.end(), offered), acceptable.end())
            << (offered ? "offered a state that was never the last whole one"
                        : "offered nothing although a whole state was written")
            << "; the log ends: " << [&] {
                   std::string tail;
                   for (std::size_t at = lines.size() > 8 ? lines.size() - 8 : 0; at < lines.size(); ++at)
                       tail += lines[at] + " | ";
                   return tail;
               }();
        for (const auto& entry : fs::directory_iterator(Folder()))
            fs::remove(entry.path());
    }
    // Kills came both while work was unsaved and right after saves.
    EXPECT_GT(offeredSome, 0);
    EXPECT_GT(offeredNone, 0);
}

} // namespace
} // namespace moriso::gui

namespace moriso::gui {
namespace {

// Two windows gone at once: the start asks about each, oldest first, and opens
// each restored document in a window of its own.
TEST_F(RecoveryTest, SeveralRecoveryFilesAreAskedOneAfterAnotherAndEachGetsAWindow) {
    for (const char* caption : {"first", "second"}) {
        RecoveryStore gone(SystemFileSystem(), Folder());
        std::string error;
        ASSERT_TRUE(gone.Claim(error)) << error;
        RecoveryState state;
        state.basePath = (scratch_ / "docs" / caption).string();
        state.modified = true;
        state.takenAt = 1'800'000'000;
        state.outlineBytes = std::string(caption) + "\r\n";
        state.lineBytes = std::string(caption) + "\r\n";
        state.rangeBytes = std::string("\0\0\1\0", 4);
        ASSERT_EQ(gone.Write(state), 0);
        // Its lock goes with it, the file stays: as a killed window leaves it.
        ::usleep(20000);
    }
    // The session finds its folders as the program does, from the environment;
    // the test binary's own come back afterwards.
    const std::string stateBefore = Env("XDG_STATE_HOME");
    const std::string configBefore = Env("XDG_CONFIG_HOME");
    ::setenv("XDG_STATE_HOME", (scratch_ / "state").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (scratch_ / "config").c_str(), 1);
    QStringList asked;
    const auto answerNext = [&](auto& self, int left) -> void {
        AnswerNextModal<QMessageBox>([&, left](QMessageBox& box) {
            asked << box.text();
            if (left > 1)
                self(self, left - 1);
            QTest::keyClick(&box, Qt::Key_Return);
        });
    };
    answerNext(answerNext, 2);
    std::vector<std::string> shown;
    SessionOptions options;
    options.started = [&](std::vector<MainWindow*>& windows) {
        for (MainWindow* window : windows)
            shown.push_back(window->PathEdit().toPlainText().toStdString() + " " +
                            window->NoteEdit().toPlainText().toStdString());
        // exit, not quit: quit would close the windows, whose close query asks.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    };
    EXPECT_EQ(RunSession(*Application::Instance(), SystemFileSystem(), options), 0);
    ::setenv("XDG_STATE_HOME", stateBefore.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", configBefore.c_str(), 1);
    UseConfigFolder();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("first")));
    EXPECT_TRUE(asked[1].contains(QStringLiteral("second")));
    EXPECT_EQ(shown, (std::vector<std::string>{(scratch_ / "docs" / "first").string() + " first\n",
                                               (scratch_ / "docs" / "second").string() + " second\n"}));
    EXPECT_TRUE(RecoveryStore(SystemFileSystem(), Folder()).Orphans().empty()) << [&] {
        std::string names;
        for (const auto& entry : fs::directory_iterator(Folder()))
            names += entry.path().filename().string() + " ";
        return names;
    }();
}

} // namespace
} // namespace moriso::gui
