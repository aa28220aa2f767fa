// A process that saves two versions of a document alternately, killed with
// SIGKILL at random moments: after every kill the set loads as one of the two
// versions exactly, and the next process goes on saving over whatever the kill
// left (an unfinished commit included). A few hundred kills here;
// scripts/soak.sh runs more (MORISO_KILL_RUNS).

#include "document_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace moriso;
using namespace moriso::testing;

namespace {

// Two versions that differ in every file; the line file spans several blocks,
// so that a save takes long enough to be killed in every one of its steps.
HeadingList Version(int which) {
    HeadingList doc;
    const int headings = which == 0 ? 90 : 140;
    for (int i = 0; i < headings; ++i) {
        Heading h{1 + i % 3, "", {}};
        for (int j = 0; j < 1 + (i + which) % 4; ++j)
            h.note.push_back(Honbun + std::to_string(which) + "-" + std::to_string(i) + "-" +
                             std::to_string(j) + So +
                             std::string(static_cast<std::size_t>((i * 7 + which) % 60), 'n'));
        h.caption = h.note[0];
        doc.push_back(h);
    }
    return doc;
}

int RunsFromEnvironment() {
    const char* value = std::getenv("MORISO_KILL_RUNS");
    return value && *value ? std::max(1, std::atoi(value)) : 300;
}

TEST(KillTest, ASetSavedOverAndOverAndKilledAtRandomLoadsAsOneOfTheTwoVersions) {
    const HeadingList versions[2] = {Version(0), Version(1)};
    ScratchFolder folder;
    const std::string base = folder / MemoFolder;
    {
        MemoryApp app;
        Install(app, versions[0]);
        app.Run([&] { app.main.SaveDocument(base); });
        ASSERT_TRUE(app.failures.shown.empty());
    }
    // The kill moments span about four of a child's saves, however fast this
    // build and this machine save (a sanitizer build, a loaded machine): kills
    // that all came before a child's first save ended would test one version.
    const auto began = std::chrono::steady_clock::now();
    {
        MemoryApp app;
        for (const HeadingList& version : versions) {
            Install(app, version);
            app.Run([&] { app.main.SaveDocument(folder / "timing"); });
        }
    }
    const auto twoSaves = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - began);
    const int window = std::max(8000, static_cast<int>(2 * twoSaves.count()));
    std::mt19937 rng(20261220);
    const int runs = RunsFromEnvironment();
    int seen[2] = {0, 0};
    for (int run = 0; run < runs; ++run) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            MemoryApp app;
            // Children start with either version, so that kills early in a
            // child's first save are not all on the same one.
            for (int i = run;; ++i) {
                Install(app, versions[i % 2]);
                app.Run([&] { app.main.SaveDocument(base); });
                if (!app.failures.shown.empty())
                    ::_exit(3);
            }
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, window)(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the saving process stopped by itself at run " << run;

        MemoryApp reader;
        reader.Run([&] { reader.main.LoadDocument(base); });
        ASSERT_TRUE(reader.failures.shown.empty()) << run << ": " << reader.failures.shown[0];
        const HeadingList loaded = Snapshot(reader);
        const int which = loaded == versions[0] ? 0 : loaded == versions[1] ? 1 : -1;
        ASSERT_NE(which, -1) << "run " << run << " left a set that is neither version";
        ++seen[which];
    }
    std::printf("kill test: %d kills within %d us, %d left the first version, %d the second\n",
                runs, window, seen[0], seen[1]);
    if (runs >= 100) {
        EXPECT_GT(seen[0], 0);
        EXPECT_GT(seen[1], 0);
    }
}

} // namespace
