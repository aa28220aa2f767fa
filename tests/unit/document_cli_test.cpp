// moriso-doc run as a program on small sets: its JSON, check's report, the exit
// statuses and the wrong calls.

#include "document_test_support.h"

#include "cli/formats.h"
#include "cli/import_text.h"
#include "files/file_names.h"
#include "platform/cp932.h"
#include "platform/errors.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

// Starts the command-line program as a child process and judges it from outside, by exit status,
// the bytes on its two output streams and the files it leaves. A test usually writes a set into
// its scratch folder, calls CliTest::Run with an argument list and compares the Result with text
// spelled out in full, so new message wording must be changed here too. Run returns once the child
// has ended, so the folder can be inspected straight away. RunWithBrokenOutput covers the calls
// whose standard output cannot be written. Both pass on environ, so the child sees the test's
// environment.
extern char** environ;

using namespace moriso;
using namespace moriso::testing;
using moriso::doc::Hex;

namespace {

// A status of -1 means the program never started, and 128 plus a signal number means it was
// killed. No test expects either, so both show up as failures. The two streams are kept as raw
// bytes, without conversion.
struct Result {
    int status = -1;
    std::string out, err;
};

// GoogleTest builds a new fixture for each test, so no set or output file carries over from one to
// the next. base is made from folder and so has to be declared after it.
struct CliTest : ::testing::Test {
    ScratchFolder folder;
    const std::string base = folder / MemoFolder;

    // Runs moriso-doc with `args`, standard input from `input` when it is given.
    Result Run(const std::vector<std::string>& args, const std::string& input = "") {
        // The output goes to files instead of pipes. The test does nothing but wait while the
        // child runs, so a pipe that filled up would leave both waiting for each other.
        const std::string outPath = folder / "stdout", errPath = folder / "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string inPath = folder / "stdin";
        // With an empty input, standard input is not redirected and the child inherits the test's
        // own. A call that really reads "-" therefore needs some text here; the calls that pass
        // "-" without any expect to be refused as wrong calls.
        if (!input.empty()) {
            WriteBytes(inPath, input);
            posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
        }
        // These actions are carried out in the child, so the test's own descriptors 1 and 2 stay
        // as they are.
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        // The strings in this vector own the characters that argv points to. It must be complete
        // before the pointers are taken and stay unchanged until the spawn, since growing it could
        // move them.
        std::vector<std::string> all = {MORISO_CLI_PATH};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        // The argument list has to end with a null pointer, which is how the started program finds
        // its end.
        argv.push_back(nullptr);
        pid_t pid = 0;
        Result r;
        // posix_spawn returns the error number itself, so any value but 0 is a failure. The result
        // then keeps its status of -1.
        if (posix_spawn(&pid, MORISO_CLI_PATH, &actions, nullptr, argv.data(), environ) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            ADD_FAILURE() << "cannot start " << MORISO_CLI_PATH;
            return r;
        }
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // This follows the shell's convention: an exit with 2 gives 2, while a death by signal 11
        // gives 139. A crash can thus not pass for one of the expected statuses 0, 1 and 2.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = ReadBytes(outPath);
        r.err = ReadBytes(errPath);
        // The capture files lie in the folder under test, so they are removed before a test lists
        // it. Otherwise a check that nothing was written would find them. Removing the input file
        // when none was made is no error.
        std::filesystem::remove(outPath);
        std::filesystem::remove(errPath);
        std::filesystem::remove(inPath);
        return r;
    }
};

// The length 12 is given because the record bytes begin with a zero, at which a plain C string
// would end. The set covers a note that starts with its caption and goes on, a note of the caption
// alone, and a caption of one space with an empty note.
const SetBytes WorkedExample = {
    "A\r\n\tB\r\n \r\n",
    "A\r\na1\r\nB\r\n",
    std::string("\x00\x00\x02\x00\x02\x00\x01\x00\x03\x00\x00\x00", 12),
};

// Both sides are compared as parsed JSON, so key order and spacing do not matter there; the count
// of line breaks checks the layout apart from that. Three headings and two further lines give 5.
// base is pasted into the expected JSON unescaped, so it must hold no quote or backslash.
TEST_F(CliTest, ExportsTheWorkedExampleAsJson) {
    WriteSet(base, WorkedExample);
    const auto expected = nlohmann::json::parse(R"({"name": ")" + base + R"(", "name_hex": ")" +
                                                Hex(base) + R"(", "headings": [
        {"level": 1, "caption": "A", "caption_hex": "41", "note": ["A", "a1"], "note_hex": ["41", "6131"]},
        {"level": 2, "caption": "B", "caption_hex": "42", "note": ["B"], "note_hex": ["42"]},
        {"level": 1, "caption": " ", "caption_hex": "20", "note": [], "note_hex": []}]})");
    // BASE may name any of the three files, in any letter case of the extension.
    for (const std::string& arg : {base, base + ".Trr", base + ".txt", base + ".DAT"}) {
        const Result r = Run({"export", "--format", "json", arg});
        EXPECT_EQ(r.status, 0) << arg;
        EXPECT_EQ(nlohmann::json::parse(r.out), expected) << arg;
        EXPECT_EQ(r.err, "") << arg;
        // One heading a line, for scripts that read the export line by line.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 5) << r.out;
    }
    // The option and its value may also be joined by an equals sign, with the same result.
    EXPECT_EQ(nlohmann::json::parse(Run({"export", "--format=json", base}).out), expected);
}

TEST_F(CliTest, ExportsTextAsUnicodeAndRawBytesWithJsonEscapes) {
    // A caption with a lone LF (part of the caption in the outline file), note lines
    // with Japanese, a TAB, a quote, a backslash, control bytes and a byte that is
    // no character of code page 932.
    const std::string sjisLine = Midashi + "\t\"\\" + So + "\x01\x1F\x7F";
    WriteSet(base, {Midashi + "\nx\r\n", sjisLine + "\r\n\xA0\xFD\r\n", Records({{0, 2}})});
    const Result r = Run({"export", "--format", "json", base});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string midashi = cp932::ToUtf8(Midashi);
    // The expectations below are built with cp932::ToUtf8, so its result is first pinned to fixed
    // bytes here.
    EXPECT_EQ(midashi, "\xE8\xA6\x8B\xE5\x87\xBA\xE3\x81\x97");
    // The control characters are escaped, so the export is one heading a line.
    EXPECT_NE(r.out.find(R"("caption":")" + midashi + R"(\nx")"), std::string::npos) << r.out;
    // The raw text is searched for the escapes, because parsing would turn them back into control
    // bytes and hide how they were written.
    EXPECT_NE(r.out.find(R"(\u0001\u001f)"), std::string::npos) << r.out;
    const auto heading = nlohmann::json::parse(r.out)["headings"][0];
    EXPECT_EQ(heading["caption"], midashi + "\nx");
    EXPECT_EQ(heading["caption_hex"], "8ca98f6f82b50a78");
    EXPECT_EQ(heading["note"],
              nlohmann::json::array({midashi + "\t\"\\" + cp932::ToUtf8(So) + "\x01\x1F\x7F",
                                     cp932::ToUtf8("\xA0\xFD")}));
    EXPECT_EQ(heading["note_hex"], nlohmann::json::array({"8ca98f6f82b509225c835c011f7f", "a0fd"}));
}

// Only a known extension may be taken off an argument. Cutting at the last dot would turn "v1.2"
// into "v1" and silently work on the other set, so the two sets have different captions that tell
// which one was read.
TEST_F(CliTest, ADotInTheBaseNameIsPartOfTheName) {
    // "v1.2" is a set of its own beside "v1" for every command.
    const std::string v1 = folder / "v1";
    const std::string v12 = folder / "v1.2";
    const SetBytes one = {"one\r\n", "one\r\n", Records({{0, 1}})};
    const SetBytes two = {"two\r\n", "two\r\n", Records({{0, 1}})};
    WriteSet(v1, one);
    WriteSet(v12, two);
    // Each row holds the argument, the base name the export must report and the caption that
    // proves which set was opened.
    for (const auto& [argument, name, caption] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {v1, v1, "one"},
             {v1 + ".DAT", v1, "one"},
             {v12, v12, "two"},
             {v12 + ".Trr", v12, "two"},
             {v12 + ".TXT", v12, "two"}}) {
        Result r = Run({"export", "--format", "json", argument});
        ASSERT_EQ(r.status, 0) << argument << ": " << r.err;
        const auto json = nlohmann::json::parse(r.out);
        EXPECT_EQ(json["name"], name) << argument;
        EXPECT_EQ(json["headings"][0]["caption"], caption) << argument;
        r = Run({"check", argument});
        EXPECT_EQ(r.out, "limits: headings 1 of 32767 (0%), note lines 1 of 16368 (0%)\n"
                         "clean: 1 heading, 1 note line\n")
            << argument;
    }

    // Import writes "v1.2" itself, by -o or from the name of the file it reads.
    const std::string file = folder / "v1.2.json";
    // There is no -o in the import that follows, so the target comes from this name: "v1.2.json"
    // loses ".json" and leaves "v1.2". That set already exists from the first part, hence --force.
    WriteBytes(file, R"({"headings": [{"level": 1, "caption": "three", "note": ["three"]}]})");
    Result r = Run({"import", "--force", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, v12 + ": 1 heading, 1 note line\n");
    const SetBytes three = {"three\r\n", "three\r\n", Records({{0, 1}})};
    EXPECT_EQ(ReadSet(v12), three);
    // The old content is put back first. Without this the set would already equal the expected
    // one, and the second import could do nothing and still pass.
    WriteSet(v12, two);
    r = Run({"import", "--format", "json", "--force", "-o", v12 + ".Trr", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadSet(v12), three);
    // The neighbour set must come through both imports untouched.
    EXPECT_EQ(ReadSet(v1), one);
}

TEST_F(CliTest, ExportNamesABasePathThatIsNotUtf8ByItsBytes) {
    // "メモ" in code page 932 as a file name, as an old disk's files are named.
    const std::string sjisBase = folder / "\x83\x81\x83\x82";
    WriteSet(sjisBase, WorkedExample);
    const Result r = Run({"export", "--format", "json", sjisBase});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto json = nlohmann::json::parse(r.out);
    std::string name;
    ASSERT_TRUE(doc::FromHex(json["name_hex"].get<std::string>(), name));
    EXPECT_EQ(name, sjisBase);
    // JSON text has to be valid UTF-8, so the readable name shows U+FFFD for bytes that do not fit
    // and cannot be used to open the file again. The hex name is the one that gives the path back
    // byte for byte.
    EXPECT_NE(json["name"].get<std::string>().find("\xEF\xBF\xBD"), std::string::npos);
}

TEST_F(CliTest, ExportFailsWithTheProgramsMessage) {
    // Two headings but only one range record: the read of the second heading's record runs past
    // the end of the range file. Standard output must stay empty, so a script never receives half
    // an export.
    WriteSet(base, {"A\r\nB\r\n", "A\r\n", Records({{0, 1}})});
    Result r = Run({"export", "--format", "json", base});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("moriso-doc: ") + msg::ReadBeyondEnd + "\n");

    // None of the three files exists here, and the message names the outline file.
    r = Run({"export", "--format", "json", folder / "none"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "moriso-doc: " + msg::CannotOpenFile(folder / "none.Trr") + "\n");
}

TEST_F(CliTest, CheckReportsACleanSet) {
    WriteSet(base, WorkedExample);
    const Result r = Run({"check", base});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "limits: headings 3 of 32767 (0%), note lines 3 of 16368 (0%)\n"
                     "clean: 3 headings, 3 note lines\n");
    EXPECT_EQ(r.err, "");
}

// The absent file and the failed load are counted separately, which makes 2 problems from one
// cause. No limits are printed, since no document was loaded. The load error also goes to standard
// error.
TEST_F(CliTest, CheckReportsMissingFilesAndTheLoadError) {
    WriteSet(base, WorkedExample);
    std::filesystem::remove(base + ".DAT");
    const Result r = Run({"check", base});
    EXPECT_EQ(r.status, 1);
    const std::string missing = msg::FileNotFoundNamed(base + ".DAT");
    EXPECT_EQ(r.out, "missing: " + base + ".DAT\nerror: " + missing + "\nproblems: 2\n");
    EXPECT_EQ(r.err, "moriso-doc: " + missing + "\n");
}

TEST_F(CliTest, CheckReportsOverlapsUnusedLinesAndCuts) {
    const std::string longCaption(300, 'c');
    const std::string longLine(260, 'l');
    WriteSet(base, {"A\r\n" + longCaption + "\r\nC\r\n",
                    "A\r\nshared\r\n" + longLine + "\r\nspare\r\nspare\r\n",
                    Records({{0, 2}, {1, 2}, {0, 0}, {9, 9}})});
    const std::string txt = base + ".Txt";
    const Result r = Run({"check", base});
    EXPECT_EQ(r.status, 1);
    // Five findings are printed while the total says 4, so the total is not simply the number of
    // lines above it. Keep that in mind when adding a finding.
    EXPECT_EQ(r.out, "cut: caption of heading 2 has 300 bytes, 255 kept\n"
                     "cut: line 3 of " +
                         txt +
                         " has 260 bytes, 255 kept\n"
                         "overlap: headings 1 and 2 share line 2 of " +
                         txt +
                         "\n"
                         "unused: lines 4-5 of " +
                         txt +
                         " belong to no heading\n"
                         "extra: " +
                         base +
                         ".DAT holds 4 records for 3 headings\n"
                         "limits: headings 3 of 32767 (0%), note lines 5 of 16368 (0%)\n"
                         "problems: 4\n");
}

// A member under another letter case is reported but is no problem, so the status stays 0 and the
// set is still clean. The range file matches the expected spelling exactly and gets no line.
TEST_F(CliTest, CheckNamesFilesFoundUnderOtherLetterCases) {
    const std::string upper = folder / "MEMO";
    WriteBytes(upper + ".TRR", WorkedExample.outline);
    WriteBytes(upper + ".txt", WorkedExample.lines);
    WriteBytes(upper + ".DAT", WorkedExample.ranges);
    const Result r = Run({"check", upper + ".TRR"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "found: " + upper + ".Trr as MEMO.TRR\nfound: " + upper +
                         ".Txt as MEMO.txt\nlimits: headings 3 of 32767 (0%), note lines 3 of 16368 (0%)\n"
                         "clean: 3 headings, 3 note lines\n");
}

TEST_F(CliTest, CheckFinishesAnInterruptedSaveAsTheProgramDoes) {
    // A save stopped after its commit: the marker and the new line file still waiting.
    WriteSet(base, {"A\r\n", "old\r\n", Records({{0, 1}})});
    // Only the line file has a temporary, so the outline and range files are used as they stand.
    // The marker needs no content here; its presence is what makes the save count as committed.
    WriteBytes(folder / ("." + MemoFolder + ".Txt.moriso-tmp"), "A\r\n");
    WriteBytes(folder / ("." + MemoFolder + ".moriso-commit"), "");
    const Result r = Run({"check", base});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "completed: an interrupted save of " + base +
                         " was finished\nlimits: headings 1 of 32767 (0%), note lines 1 of 16368 (0%)\n"
                         "clean: 1 heading, 1 note line\n");
    // Check is not purely a reader: finishing the save has to change the set on the disk, not just
    // the document in memory.
    EXPECT_EQ(ReadBytes(base + ".Txt"), "A\r\n");
}

// This is the counterpart of the test before: the marker is there as well, but the temporary it
// vouches for is empty. The old lines must survive, and setting the save aside is reported without
// counting as a problem.
TEST_F(CliTest, CheckSetsAsideAnInterruptedSaveWhoseFilesAreNotWhole) {
    // An earlier version's marker beside an outline temporary that holds nothing:
    // the commit cannot be right, and the set reads as it was.
    WriteSet(base, {"A\r\n", "old\r\n", Records({{0, 1}})});
    const std::string temp = folder / ("." + MemoFolder + ".Trr.moriso-tmp");
    WriteBytes(temp, "");
    WriteBytes(folder / ("." + MemoFolder + ".moriso-commit"), "");
    const Result r = Run({"check", base});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "abandoned: an interrupted save of " + base + " was set aside, as " + temp +
                         " is not whole; the set was read as it was\n"
                         "limits: headings 1 of 32767 (0%), note lines 1 of 16368 (0%)\n"
                         "clean: 1 heading, 1 note line\n");
    // With the marker gone, a later read finds no commit to decide about.
    EXPECT_FALSE(Exists(folder / ("." + MemoFolder + ".moriso-commit")));
    EXPECT_EQ(ReadBytes(base + ".Txt"), "old\r\n");
}

TEST_F(CliTest, CheckReadsAnUnfinishedSaveInAFolderThatCannotBeWritten) {
    // The set lives in a folder of its own below the scratch folder, because Run must still be
    // able to create its capture files in the scratch folder while this one is locked.
    const std::string shelf = folder / "shelf";
    std::filesystem::create_directory(shelf);
    // This hides the fixture's base for the rest of the test, so every path below lies inside the
    // locked folder.
    const std::string base = shelf + "/" + MemoFolder;
    WriteSet(base, {"A\r\n", "old\r\n", Records({{0, 1}})});
    WriteBytes(TemporaryFor(base + ".Txt", "0123456789abcdef"), "new\r\n");
    WriteBytes(CommitMarkerFor(base, "0123456789abcdef"), "");
    auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(shelf))
            names.push_back(e.path().filename().string());
        // A directory iterator gives names in no fixed order, so they are sorted to make the two
        // listings comparable.
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = entries();
    // Root writes into any folder it may not write to; an immutable one stops it too.
    struct ReadOnly {
        std::string path;
        // Stays false when the folder could not be locked, for example as root on a file system
        // without the immutable flag. The test is then skipped, as its result would mean nothing.
        bool made = false;
        explicit ReadOnly(const std::string& p) : path(p) {
            made = ::geteuid() != 0
                       ? ::chmod(p.c_str(), 0555) == 0
                       : std::system(("chattr +i '" + p + "' 2>/dev/null").c_str()) == 0;
        }
        // The lock has to be lifted before the scratch folder is cleaned up. As a local of the
        // test body this object is destroyed before the fixture, and that also holds when the test
        // returns early.
        ~ReadOnly() {
            if (::geteuid() != 0)
                ::chmod(path.c_str(), 0755);
            else if (made && std::system(("chattr -i '" + path + "'").c_str()) != 0)
                ADD_FAILURE() << "could not make " << path << " writable again";
        }
    } readOnly(shelf);
    if (!readOnly.made)
        GTEST_SKIP() << "no way to make a folder read-only here";
    const Result r = Run({"check", base});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "unfinished: an interrupted save of " + base +
                         " was read as committed; the folder cannot be written, so the set on the "
                         "disk is left as it is\nlimits: headings 1 of 32767 (0%), note lines 1 of 16368 (0%)\n"
                         "clean: 1 heading, 1 note line\n");
    const Result e = Run({"export", "--format", "json", base});
    EXPECT_EQ(e.status, 0);
    // The export must show the new line, taken from the waiting temporary, while the checks below
    // require the same file names and the old line file on the disk.
    EXPECT_NE(e.out.find("\"note\":[\"new\"]"), std::string::npos) << e.out;
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(ReadBytes(base + ".Txt"), "old\r\n");
}

// Opening a FIFO for reading normally waits for a writer, and none ever comes here. That each call
// returns at all is therefore part of what is tested, along with both commands giving the same
// message.
TEST_F(CliTest, MembersThatNeverEndOrAreHugeGiveTheProgramsMessage) {
    struct Case {
        const char* name;
        const char* ext;
        std::function<void(const std::string&)> make;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a FIFO", ".Txt", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         msg::CannotOpenFile(base + ".Txt")},
        {"/dev/zero as the range file", ".DAT",
         [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         msg::CannotOpenFile(base + ".DAT")},
        {"/dev/zero as the outline file", ".Trr",
         [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         msg::CannotOpenFile(base + ".Trr")},
        {"a line file of 1 GiB", ".Txt",
         [](const std::string& p) {
             WriteBytes(p, "A\r\n");
             // truncate extends the file with zeros that take up next to no disk space. After the
             // first line no line end follows, so the reader has to give up on the length of the
             // line instead of running through the whole file.
             ASSERT_EQ(::truncate(p.c_str(), 1LL << 30), 0);
         },
         msg::LineTooLong},
    };
    for (const Case& c : cases) {
        WriteSet(base, WorkedExample);
        // The ordinary member has to go first, since neither mkfifo nor create_symlink replaces an
        // existing name.
        std::filesystem::remove(base + c.ext);
        c.make(base + c.ext);
        const Result e = Run({"export", "--format", "json", base});
        EXPECT_EQ(e.status, 1) << c.name;
        EXPECT_EQ(e.err, "moriso-doc: " + c.message + "\n") << c.name;
        const Result k = Run({"check", base});
        EXPECT_EQ(k.status, 1) << c.name;
        EXPECT_EQ(k.out, "error: " + c.message + "\nproblems: 1\n") << c.name;
        // Removed so that WriteSet in the next round makes a regular file and does not meet a FIFO
        // or a link to a device under that name.
        std::filesystem::remove(base + c.ext);
    }
}

// The two Unicode names of one JIS character are no change: import stores
// them as that character, reports nothing and --strict does not refuse.
TEST_F(CliTest, ImportTakesTheTwoNamesOfOneJisCharacterWithoutAWord) {
    const std::string text = "〜¥‾—−‖¢£¬";
    const std::string json =
        R"({"headings": [{"level": 1, "caption": ")" + text + R"(", "note": [")" + text + R"("]}]})";
    // --strict turns any change to the text into a refusal, so status 0 together with an empty
    // error stream shows that none of these characters counts as changed.
    const Result r = Run({"import", "--format", "json", "--strict", "-o", base, "-"}, json);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The nine characters in order: the yen sign and the overline become the single bytes 5C and
    // 7E, and the other seven take two bytes each.
    const std::string stored = "\x81\x60\x5C\x7E\x81\x5C\x81\x7C\x81\x61\x81\x91\x81\x92\x81\xCA";
    EXPECT_EQ(ReadBytes(base + ".Txt"), stored + "\r\n");
}

TEST_F(CliTest, CheckReportsHowCloseTheDocumentIsToItsLimits) {
    std::string lines;
    for (int i = 0; i < 16000; ++i)
        lines += "l\r\n";
    // 16000 of 16368 is 97.75 percent and is printed as 97, so the share is cut and not rounded.
    // Being close to a limit is no problem in itself; the set remains clean with status 0.
    WriteSet(base, {"A\r\n", lines, Records({{0, 16000}})});
    const Result r = Run({"check", base});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "limits: headings 1 of 32767 (0%), note lines 16000 of 16368 (97%)\n"
                     "clean: 1 heading, 16000 note lines\n");
}

TEST_F(CliTest, CheckCountsTheNulBytesTheReaderSkips) {
    // The length 5 keeps the two NUL bytes in the string. The line is then read as "A", so it
    // still counts as one note line, and the two skipped bytes make one problem together.
    WriteSet(base, {"A\r\n", std::string("A\0\0\r\n", 5), Records({{0, 1}})});
    const Result r = Run({"check", base});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "skipped: " + base +
                  ".Txt holds 2 NUL bytes, which are not read\n"
                  "limits: headings 1 of 32767 (0%), note lines 1 of 16368 (0%)\nproblems: 1\n");
}

TEST_F(CliTest, HelpAndWrongCalls) {
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--help"},
                                               {"export", "--help"},
                                               {"check", "-h"},
                                               {"export", "--format", "json", "--help"}}) {
        // A request for help wins even after other valid options and without a base path. It goes
        // to standard output with status 0, while a wrong call prints its usage to standard error.
        const Result r = Run(args);
        EXPECT_EQ(r.status, 0) << args[0];
        EXPECT_EQ(r.out.rfind("usage: moriso-doc", 0), 0u) << args[0];
        EXPECT_EQ(r.err, "");
    }
    EXPECT_NE(Run({"check", "--help"}).out.find("exit status"), std::string::npos);
    // No set exists in this test, and an export of a missing set ends with 1. A status of 2
    // therefore shows that the arguments were refused before any file was looked for.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {},
             {"show", base},
             {"export", base},
             {"export", "--format", "xml", base},
             {"export", "--format"},
             {"export", "--format", "json"},
             {"export", "--format", "json", base, base},
             {"check"},
             {"check", "--verbose", base},
             {"check", base, base},
             {"import", "--format", "opml"},
             {"import", "--format", "yaml", "x.yaml"},
             {"import", "--format", "json", "--bogus", "x.json"},
         }) {
        const Result r = Run(args);
        // The first row has no arguments at all, so args[0] may only be read after the test for
        // empty.
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]) << " " << args.size();
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("usage: moriso-doc"), std::string::npos);
    }
}

TEST_F(CliTest, ExportsAndImportsEachFormatThroughFilesAndStandardStreams) {
    WriteSet(base, WorkedExample);
    for (const std::string format : {"json", "opml", "markdown"}) {
        const std::string file = folder / ("export." + format);
        Result r = Run({"export", "--format", format, "-o", file, base});
        ASSERT_EQ(r.status, 0) << format << ": " << r.err;
        EXPECT_EQ(r.out, "");
        // The file written with -o must hold the same bytes as the export on standard output.
        EXPECT_EQ(ReadBytes(file), Run({"export", "--format", format, base}).out) << format;

        // An existing file is replaced only with --force.
        r = Run({"export", "--format", format, "-o", file, base});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "moriso-doc: " + file + " exists; add --force to replace it\n");
        EXPECT_EQ(Run({"export", "--format", format, "--force", "-o", file, base}).status, 0);

        // FILE without its extension is the set by default; "-" reads standard input.
        r = Run({"import", "--format", format, file});
        ASSERT_EQ(r.status, 0) << format << ": " << r.err;
        EXPECT_EQ(r.out, folder / "export" + ": 3 headings, 3 note lines\n");
        // Coming back to the same bytes in all three files is the strongest check here: the note
        // that equals its caption, the caption of one space and the empty note must each survive
        // every format.
        EXPECT_EQ(ReadSet(folder / "export"), WorkedExample) << format;
        const std::string piped = folder / ("piped-" + format);
        r = Run({"import", "--format", format, "-o", piped + ".Trr", "-"}, ReadBytes(file));
        ASSERT_EQ(r.status, 0) << format << ": " << r.err;
        EXPECT_EQ(ReadSet(piped), WorkedExample) << format;
        // The next format imports into the same default set "export" without --force, so this
        // round's sets have to be gone by then.
        std::filesystem::remove(file);
        for (const std::string& b : {folder / "export", piped})
            for (const char* ext : {".Trr", ".Txt", ".DAT"})
                std::filesystem::remove(b + ext);
    }
    // Standard input has no file name to derive a base from, so leaving out -o is a wrong call.
    // The input is not empty only so that Run redirects it.
    EXPECT_EQ(Run({"import", "--format", "json", "-"}, "{}").status, 2);
}

TEST_F(CliTest, ExportWritesThroughWhatIsNoFileAndReplacesFilesAsTheyWere) {
    WriteSet(base, WorkedExample);
    const std::string json = Run({"export", "--format", "json", base}).out;
    // Making device nodes and giving files to another owner need privileges, so those parts run
    // only as root.
    const bool root = ::geteuid() == 0;
    struct stat st {};
    // lstat looks at a link itself and not at its target, which the link cases rely on. The result
    // is also kept in st, so the checks read further fields from there after a call; clearing it
    // first keeps a failed call from showing the previous file.
    auto statOf = [&](const std::string& path) {
        st = {};
        ::lstat(path.c_str(), &st);
        return st;
    };
    struct Case {
        const char* name;
        std::function<std::string()> make; // the -o path
        bool force;
        int status;
        std::function<void(const std::string& path, const Result& r)> verify;
    };
    // Set by the FIFO case's make and closed in its verify. The lambdas hold references to this
    // and the other locals, and each make runs in the loop just before its own command.
    int fifoReader = -1;
    const std::vector<Case> cases = {
        {"a character device, without --force",
         [&] {
             const std::string dev = folder / "null";
             EXPECT_EQ(::mknod(dev.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
             return dev;
         },
         false, 0,
         [&](const std::string& path, const Result&) {
             EXPECT_TRUE(S_ISCHR(statOf(path).st_mode)) << "the device stays a device";
             EXPECT_EQ(st.st_rdev, makedev(1, 3));
         }},
        // As root a copy of /dev/full, so that a fault cannot replace the real one.
        {"a full device, with --force",
         [&] {
             // Writes to this device always fail with ENOSPC, so the export must end with 1 and
             // name the path even though --force is given.
             if (!root)
                 return std::string("/dev/full");
             const std::string dev = folder / "full";
             EXPECT_EQ(::mknod(dev.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
             return dev;
         },
         true, 1,
         [&](const std::string& path, const Result& r) {
             EXPECT_EQ(r.err, "moriso-doc: cannot write " + path + ": " +
                                  std::string(std::strerror(ENOSPC)) + "\n");
             EXPECT_TRUE(S_ISCHR(statOf(path).st_mode));
         }},
        {"a FIFO, without --force",
         [&] {
             const std::string fifo = folder / "fifo";
             EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
             // Opened without waiting, so that a FIFO replaced by a file fails
             // the test instead of hanging it.
             fifoReader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
             // The program can open the FIFO for writing without waiting because this reader
             // already exists. The reader also keeps the data in the pipe after the program has
             // ended.
             EXPECT_GE(fifoReader, 0);
             return fifo;
         },
         false, 0,
         [&](const std::string& path, const Result&) {
             // One byte more than expected is asked for, so surplus output would show as a
             // difference. The FIFO is read only after the program has ended, so this works just
             // as long as the export fits into the pipe's buffer.
             std::string got(json.size() + 1, '\0');
             const ssize_t n = ::read(fifoReader, got.data(), got.size());
             got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
             ::close(fifoReader);
             EXPECT_EQ(got, json) << "the FIFO's reader gets the export";
             EXPECT_TRUE(S_ISFIFO(statOf(path).st_mode));
         }},
        {"/dev/stdout, a file here, without --force", [] { return std::string("/dev/stdout"); },
         false, 0, [&](const std::string&, const Result& r) { EXPECT_EQ(r.out, json); }},
        {"a symbolic link to a file, with --force",
         [&] {
             WriteBytes(folder / "real.json", "old");
             // The target is relative to the folder of the link. The export has to be written to
             // that target, since replacing the link's own name would leave real.json as it was.
             std::filesystem::create_symlink("real.json", folder / "link.json");
             return folder / "link.json";
         },
         true, 0,
         [&](const std::string& path, const Result&) {
             EXPECT_TRUE(S_ISLNK(statOf(path).st_mode)) << "the link stays a link";
             EXPECT_EQ(ReadBytes(folder / "real.json"), json);
         }},
        {"a symbolic link to a file, without --force",
         [&] {
             WriteBytes(folder / "kept.json", "old");
             std::filesystem::create_symlink("kept.json", folder / "kept-link.json");
             // The existence test must look through the link: its target exists, so the export is
             // refused without --force.
             return folder / "kept-link.json";
         },
         false, 1,
         [&](const std::string& path, const Result& r) {
             EXPECT_EQ(r.err, "moriso-doc: " + path + " exists; add --force to replace it\n");
             EXPECT_EQ(ReadBytes(folder / "kept.json"), "old");
         }},
        {"a dangling symbolic link",
         [&] {
             std::filesystem::create_symlink("made.json", folder / "dangling.json");
             // Here the target does not exist, so no --force is needed and the export creates it
             // through the link.
             return folder / "dangling.json";
         },
         false, 0,
         [&](const std::string& path, const Result&) {
             EXPECT_TRUE(S_ISLNK(statOf(path).st_mode));
             EXPECT_EQ(ReadBytes(folder / "made.json"), json);
         }},
        {"a 0600 file of another owner, with --force",
         [&] {
             const std::string file = folder / "private.json";
             WriteBytes(file, "old");
             EXPECT_EQ(::chmod(file.c_str(), 0600), 0);
             if (root) {
                 // An owner other than the one running the program, so that a replacement made as
                 // a new file would show by its owner.
                 EXPECT_EQ(::chown(file.c_str(), 65534, 65534), 0);
             }
             return file;
         },
         true, 0,
         [&](const std::string& path, const Result&) {
             EXPECT_EQ(ReadBytes(path), json);
             // The mode has to stay at 0600, or an export into a private file would open it to
             // others. The call also fills st for the owner checks below.
             EXPECT_EQ(statOf(path).st_mode & 07777, 0600u);
             if (root) {
                 EXPECT_EQ(st.st_uid, 65534u);
                 EXPECT_EQ(st.st_gid, 65534u);
             }
         }},
        {"a folder", [&] { return folder.Path(); }, true, 1,
         [&](const std::string& path, const Result& r) {
             EXPECT_EQ(r.err, "moriso-doc: cannot write " + path + ": " +
                                  std::string(std::strerror(EISDIR)) + "\n");
         }},
    };
    for (const Case& c : cases) {
        // The case is recognised by its name, so renaming it in the table means changing this text
        // too. The full device runs without root as well, on the real one.
        if (!root && std::string(c.name).find("a character device") != std::string::npos)
            continue;
        const std::string path = c.make();
        std::vector<std::string> args = {"export", "--format", "json", "-o", path};
        if (c.force)
            args.push_back("--force");
        args.push_back(base);
        const Result r = Run(args);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        c.verify(path, r);
    }
}

TEST_F(CliTest, WithoutFormatTheFilesExtensionNamesIt) {
    WriteSet(base, WorkedExample);
    // The mixed case of "a.OPML" shows that letter case does not matter, and two of the names
    // stand for the same format.
    for (const std::string name : {"a.json", "a.OPML", "a.md", "a.markdown"}) {
        const std::string file = folder / name;
        Result r = Run({"export", "-o", file, base});
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_EQ(r.err, "");
        const std::string format = name == "a.OPML"   ? "opml"
                                   : name == "a.json" ? "json"
                                                      : "markdown";
        EXPECT_EQ(ReadBytes(file), Run({"export", "--format", format, base}).out) << name;
        r = Run({"import", "-o", folder / "back", file});
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_EQ(ReadSet(folder / "back"), WorkedExample) << name;
        // --format wins over the extension.
        r = Run({"import", "--format", "json", "--force", "-o", folder / "back", file});
        // Reading a file as JSON when it is not JSON is bad input and gives 1, not the 2 of a
        // wrong call. For the JSON file the forced import simply succeeds again.
        EXPECT_EQ(r.status, format == "json" ? 0 : 1) << name << ": " << r.err;
        // The next name imports into "back" without --force, so the set must not be there any
        // more.
        for (const char* ext : {".Trr", ".Txt", ".DAT"})
            std::filesystem::remove(folder / "back" + ext);
        std::filesystem::remove(file);
    }
    // No format to be had: a wrong call, and nothing written.
    WriteBytes(folder / "a.txt", "# A\n");
    for (const auto& [args, message] :
         std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"export", base}, "--format is needed for standard output"},
             {{"export", "-o", "-", base}, "--format is needed for standard output"},
             {{"export", "-o", folder / "a.yaml", base},
              "ends in none of .json, .opml, .md or .markdown"},
             {{"import", "-o", folder / "back", "-"}, "--format is needed for standard input"},
             {{"import", folder / "a.txt"}, "ends in none of"},
         }) {
        const Result r = Run(args, "# A\n");
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: moriso-doc"), std::string::npos) << r.err;
    }
    // Neither a.yaml nor a set named "back" may have appeared: the format is settled before
    // anything is created.
    EXPECT_EQ(folder.Entries(),
              (std::vector<std::string>{"a.txt", MemoFolder + ".DAT", MemoFolder + ".Trr",
                                        MemoFolder + ".Txt"}));
}

TEST_F(CliTest, ImportReportsWhatChangedAndStrictRefusesIt) {
    // An emoji and a CJK extension character that code page 932 lacks, and a note
    // line of 150 double-byte characters (300 bytes).
    std::string longLine;
    for (int i = 0; i < 150; ++i)
        longLine += "\xE3\x81\x82"; // "あ"
    const std::string json = R"({"headings": [{"level": 1, "caption": "A", "note": ["A", "x😀y"]},
        {"level": 1, "caption": "𠮷", "note": ["𠮷", ")" +
                             longLine + R"("]}]})";
    // With --strict every change is still listed, in document order, before the refusal, so a user
    // can mend the whole text in one go. The status is 1, as the call itself was right.
    Result r = Run({"import", "--format", "json", "--strict", "-o", base, "-"}, json);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "moriso-doc: heading 1, line 2: U+1F600 \"😀\" is not in code page 932; it "
                     "became \"?\"\n"
                     "moriso-doc: heading 2, caption: U+20BB7 \"𠮷\" is not in code page 932; it "
                     "became \"?\"\n"
                     "moriso-doc: heading 2, line 1: U+20BB7 \"𠮷\" is not in code page 932; it "
                     "became \"?\"\n"
                     "moriso-doc: heading 2, line 2: 300 bytes in code page 932, split into 2 "
                     "lines of at most 255 bytes\n"
                     "moriso-doc: standard input: nothing written: --strict, and the text had "
                     "to change\n");
    // The folder must be quite empty, without even a temporary file.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{});

    r = Run({"import", "--format", "json", "-o", base, "-"}, json);
    ASSERT_EQ(r.status, 0) << r.err;
    // The second heading comes in with two note lines and is stored with three because of the
    // split, hence its record {2, 3}.
    const std::string aa = cp932::FromUtf8(longLine);
    // The split falls between characters: 127 of them (254 bytes), then 23.
    EXPECT_EQ(ReadSet(base),
              (SetBytes{"A\r\n?\r\n",
                        "A\r\nx?y\r\n?\r\n" + aa.substr(0, 254) + "\r\n" + aa.substr(254) + "\r\n",
                        Records({{0, 2}, {2, 3}})}));
}

TEST_F(CliTest, ImportRefusesBadInputAndWritesNothing) {
    std::string tooLong(300, 'c');
    std::string manyHeadings = R"({"headings": [)";
    // One heading more than the 32767 a document holds. The loop for the note lines likewise goes
    // one past 16368, and the nested outlines one past 256 levels, so each limit is tested at its
    // first forbidden value.
    for (int i = 0; i < 32768; ++i)
        manyHeadings += std::string(i ? "," : "") + R"({"level": 1})";
    manyHeadings += "]}";
    std::string manyLines = R"({"headings": [{"level": 1, "note": [)";
    for (int i = 0; i < 16369; ++i)
        manyLines += std::string(i ? "," : "") + R"("x")";
    manyLines += "]}]}";
    std::string deep;
    for (int i = 0; i < 257; ++i)
        deep += "<outline text=\"d\">";
    for (int i = 0; i < 257; ++i)
        deep += "</outline>";
    // This prefix is 26 characters long and the outline tag of the mismatch case 18, so the wrong
    // end tag starts at column 45 and its name at 47, the column in the expected message. Changing
    // the prefix moves that number.
    const std::string opml = "<opml version=\"2.0\"><body>";
    // A regular file used below as if it were a folder, so that creating a set inside it must
    // fail. It is also the one entry the folder may hold after each case.
    const std::string fileAsFolder = folder / "plain-file";
    WriteBytes(fileAsFolder, "");
    struct Case {
        std::string format, input, message;
        std::vector<std::string> extra = {};
    };
    // Each message needs to be only a part of what is printed. The first JSON text is 26
    // characters long and breaks off, so the error is placed at column 27, just past its end.
    const std::vector<Case> cases = {
        {"json", R"({"headings": [{"level": 1,)",
         "malformed JSON: parse error at line 1, column 27: syntax error"},
        {"json", R"({"headings": [{"level": 1e999}]})",
         "malformed JSON: number overflow parsing '1e999'"},
        {"json", R"([1, 2])", "the JSON is not an export of moriso-doc"},
        {"json", R"({"headings": [{"level": "1"}]})", "heading 1: \"level\" is missing or not"},
        {"json", R"({"headings": [{"level": 1, "note_hex": ["4g"]}]})",
         "heading 1: a line of \"note_hex\" is not a string of hex digits"},
        {"opml", opml + "<outline text='a'></body></opml>",
         "malformed XML: Start-end tags mismatch at line 1, column 47"},
        {"opml", "<html><body/></html>", "not OPML: the document element is <html>"},
        {"json", R"({"headings": [{"level": 1}, {"level": 3}]})",
         "heading 2: level 3 after level 1; a heading is at most one level deeper"},
        {"markdown", "## A\n", "heading 1: level 2 for the first heading; it must be level 1"},
        {"markdown", "# A\n### B\n", "heading 2: level 3 after level 1"},
        {"opml", opml + deep + "</body></opml>", "heading 257: level 257 is outside 1 to 256"},
        {"json", R"({"headings": []})", "the outline has no headings"},
        {"opml", opml + "</body></opml>", "the outline has no headings"},
        {"markdown", "\n\n", "the outline has no headings"},
        {"json", R"({"headings": [{"level": 1, "caption": ")" + tooLong + R"("}]})",
         "heading 1: the caption has 300 bytes in code page 932; a caption holds at most 255"},
        {"markdown", "# " + tooLong + "\n", "heading 1: the caption has 300 bytes"},
        {"json", manyHeadings, "the outline has 32768 headings; a document holds at most 32767"},
        {"json", manyLines, "heading 1: the notes reach more than 16368 lines"},
        {"markdown", "# 😀\n", "nothing written: --strict", {"--strict"}},
        {"markdown",
         "# A\n",
         msg::CannotCreateFile(folder / "none/doc.Trr"),
         {"-o", folder / "none/doc"}},
        {"markdown",
         "# A\n",
         msg::CannotCreateFile(fileAsFolder + "/doc.Trr"),
         {"-o", fileAsFolder + "/doc"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"import", "--format", c.format};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        // A row that brings its own -o keeps it; the others write to base, whose absence is
        // checked afterwards.
        if (std::find(args.begin(), args.end(), "-o") == args.end())
            args.insert(args.end(), {"-o", base});
        args.push_back("-");
        const Result r = Run(args, c.input);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        // Checked after every case, so a refusal that left one member or a temporary behind is
        // caught at the case that caused it.
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"plain-file"}) << c.message;
    }

    // An existing set is kept without --force and replaced with it.
    WriteSet(base, WorkedExample);
    Result r = Run({"import", "--format", "markdown", "-o", base, "-"}, "# B\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "moriso-doc: " + base + ".Trr exists; add --force to replace the set " + base + "\n");
    EXPECT_EQ(ReadSet(base), WorkedExample);
    r = Run({"import", "--format", "markdown", "--force", "-o", base, "-"}, "# B\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // Markdown's heading alone gives a note of one line, the caption itself, which is why "B" is
    // in both the outline and the line file.
    EXPECT_EQ(ReadSet(base), (SetBytes{"B\r\n", "B\r\n", Records({{0, 1}})}));
}

TEST_F(CliTest, ExportReportsBytesThatAreNoCharactersAndStrictWritesNothing) {
    // Markdown has no place for them: U+FFFD, reported, and --strict writes nothing.
    WriteSet(base, {"A\r\n", "A\r\n\x85\x40\xFD\r\n", Records({{0, 2}})});
    const std::string file = folder / "out.md";
    Result r = Run({"export", "--format", "markdown", "--strict", "-o", file, base});
    EXPECT_EQ(r.status, 1);
    // Three bytes go in but only 2 are reported: 85 and FD are no characters, while 40 between
    // them is "@" and stays, as the exported text further down shows.
    EXPECT_EQ(r.err, "moriso-doc: heading 1, line 2: 2 bytes that are no characters of code page "
                     "932 became U+FFFD\n"
                     "moriso-doc: nothing written: --strict, and markdown cannot hold the document "
                     "exactly\n");
    EXPECT_FALSE(Exists(file));
    r = Run({"export", "--format", "markdown", base});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "# A\n\n\xEF\xBF\xBD@\xEF\xBF\xBD\n\n");
    // The report goes to standard error and the document to standard output, so a redirected
    // export stays free of messages.
    EXPECT_NE(r.err.find("heading 1, line 2: 2 bytes"), std::string::npos) << r.err;
    // OPML shows them as U+FFFD, as it does control characters (which XML 1.0
    // cannot hold), and keeps their bytes in its own attribute: nothing to report.
    for (const auto& [note, written] : std::vector<std::pair<std::string, std::string>>{
             {"\x85\x40\xFD", "_note=\"\xEF\xBF\xBD@\xEF\xBF\xBD\" _morisoLineBytes=\"1:8540fd\""},
             {"x\x01", "_note=\"x\xEF\xBF\xBD\" _morisoLineBytes=\"1:7801\""}}) {
        // The second round finds out.opml and the set "back" from the first one, so both the
        // export and the import need --force.
        WriteSet(base, {"A\r\n", "A\r\n" + note + "\r\n", Records({{0, 2}})});
        r = Run({"export", "--format", "opml", "--strict", "--force", "-o", folder / "out.opml",
                 base});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_NE(ReadBytes(folder / "out.opml").find(written), std::string::npos)
            << ReadBytes(folder / "out.opml");
        r = Run({"import", "--strict", "--force", "-o", folder / "back", folder / "out.opml"});
        EXPECT_EQ(r.status, 0) << r.err;
        // The visible text holds U+FFFD, yet the import must restore the original bytes, which it
        // can only take from the extra attribute.
        EXPECT_EQ(ReadSet(folder / "back"), ReadSet(base));
    }
    // JSON carries the bytes in its hex fields: nothing to report.
    r = Run({"export", "--format", "json", "--strict", base});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

TEST_F(CliTest, TheCommandLineAsATable) {
    WriteSet(base, WorkedExample);
    // The caption counts as the first note line, so this text gives 1 heading and 2 note lines.
    WriteBytes(folder / "in.md", "# A\n\na1\n");
    WriteBytes(folder / "in.txt", "# A\n");
    struct Call {
        std::vector<std::string> args;
        int status;
        std::string out; // the start of standard output
        std::string err; // a part of standard error
    };
    // The rows share one folder and run in order. The export to out.MD is read again at the end of
    // the test, so its row must stay.
    const std::vector<Call> calls = {
        {{"--version"}, 0, "moriso-doc 2.0\n", ""},
        {{"--help"}, 0, "usage: moriso-doc COMMAND [OPTIONS] ARGUMENT | --version | --help", ""},
        {{"export", "--version"}, 2, "", "usage: moriso-doc export"},
        {{"export", "-o", folder / "out.MD", base}, 0, "", ""},
        {{"export", "-o", folder / "out.opml", base}, 0, "", ""},
        {{"export", "-o", folder / "out", base}, 2, "",
         "--format is needed: the name " + folder / "out" +
             " ends in none of .json, .opml, .md or .markdown"},
        {{"export", "-o", folder / "out.txt", base}, 2, "", "ends in none of"},
        {{"export", "--format", "md", base}, 2, "", "--format: md not in {json,opml,markdown}"},
        {{"import", "-o", folder / "from-md", folder / "in.md"}, 0,
         folder / "from-md" + ": 1 heading, 2 note lines\n", ""},
        {{"import", folder / "in.txt"}, 2, "", "ends in none of"},
        {{"import", "--format", "markdown", "-o", folder / "from-txt", folder / "in.txt"}, 0,
         folder / "from-txt" + ": 1 heading, 1 note line\n", ""},
        {{"import", "-"}, 2, "", "reading standard input needs -o BASE"},
        {{"import", "-o", folder / "x", "-"}, 2, "", "--format is needed for standard input"},
        {{"check"}, 2, "", "usage: moriso-doc check"},
    };
    for (const Call& call : calls) {
        std::string line;
        for (const std::string& arg : call.args)
            line += " " + arg;
        SCOPED_TRACE(line);
        const Result r = Run(call.args);
        EXPECT_EQ(r.status, call.status);
        EXPECT_EQ(r.out.substr(0, call.out.size()), call.out);
        // Comparing the start with an empty text always succeeds, so a silent success needs this
        // check of its own.
        if (call.out.empty() && call.status == 0) {
            EXPECT_EQ(r.out, "");
        }
        // An empty text would be found in anything; here it means that standard error must be
        // empty.
        if (call.err.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(call.err), std::string::npos) << r.err;
        }
    }
    // The help's formats come from the format table, each with its extensions.
    const std::string help = Run({"--help"}).out;
    // The loop goes over the program's own table, so a format added there must also appear in the
    // help, with its title and its extensions joined by commas, without a change to this test.
    for (const doc::Format* format : doc::Formats()) {
        std::string extensions;
        for (const std::string_view e : format->Extensions())
            extensions += (extensions.empty() ? "" : ", ") + std::string(e);
        EXPECT_NE(help.find(std::string(format->Name())), std::string::npos) << help;
        EXPECT_NE(help.find(std::string(format->Title()) + " (" + extensions + ")"),
                  std::string::npos)
            << help;
    }
    // Only the content shows that ".MD" was taken as Markdown; the table above checked no more
    // than the status and the silence.
    EXPECT_EQ(ReadBytes(folder / "out.MD"), Run({"export", "--format", "markdown", base}).out);
}

TEST_F(CliTest, StrictExportRefusesWhatDoesNotReadBackAsTheDocument) {
    // A NUL byte in a caption, which an import makes "?", and a heading whose
    // empty note Markdown would read back as a note of its caption. OPML says
    // the empty note with its own attribute, so that export reads back whole.
    struct Case {
        SetBytes set;
        bool opmlRefused;
    };
    // The length 5 keeps the NUL byte inside the first caption. Both sets have a record of no
    // lines, so it is the NUL that makes the difference for OPML.
    const std::vector<Case> cases = {
        {{std::string("a\0b\r\n", 5), "", Records({{0, 0}})}, true},
        {{"lead\r\n", "", Records({{0, 0}})}, false},
    };
    for (const Case& c : cases) {
        WriteSet(base, c.set);
        for (const std::string format : {"opml", "markdown"}) {
            SCOPED_TRACE(format + " " + c.set.outline);
            const std::string file = folder / ("out." + format);
            const Result r = Run({"export", "--format", format, "--strict", "-o", file, base});
            // The one combination that must succeed under --strict: OPML with the empty note. It
            // is handled here and left early, as the checks below are all about refusals.
            if (format == "opml" && !c.opmlRefused) {
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(r.err, "");
                EXPECT_TRUE(Exists(file));
                std::filesystem::remove(file);
                continue;
            }
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("moriso-doc: heading 1, "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("nothing written: --strict"), std::string::npos) << r.err;
            EXPECT_FALSE(Exists(file));
            // Without --strict the export is written, with the same report.
            const Result loose = Run({"export", "--format", format, "-o", file, base});
            EXPECT_EQ(loose.status, 0);
            EXPECT_NE(loose.err.find("moriso-doc: heading 1, "), std::string::npos) << loose.err;
            // The second set exports to the same file names without --force, so the file is
            // removed.
            std::filesystem::remove(file);
        }
        // JSON carries the exact bytes and an empty note as they are, so it passes --strict with
        // both sets.
        EXPECT_EQ(Run({"export", "--format", "json", "--strict", base}).status, 0);
    }
}

// The exit status of moriso-doc with `args` and its standard output on /dev/full,
// or closed.
int RunWithBrokenOutput(const std::vector<std::string>& args, bool closed) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Closed and full are different failures. A full device refuses each write, whereas a closed
    // descriptor 1 is free and could be handed to the next file the program opens, so both are
    // worth a run.
    if (closed)
        posix_spawn_file_actions_addclose(&actions, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    // The error text is thrown away, since the callers compare only the status.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> all = {MORISO_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, MORISO_CLI_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The caller expects 1, so -1 makes a program that could not be started fail the test.
    if (spawned != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(CliTest, AStandardOutputThatCannotBeWrittenFailsEveryCommand) {
    WriteSet(base, WorkedExample);
    const std::string json = folder / "doc.json";
    // This export runs with a working output, because the import below needs a good file to read.
    ASSERT_EQ(Run({"export", "--format", "json", "-o", json, base}).status, 0);
    for (const bool closed : {false, true}) {
        // Output that is lost must not look like success to a script. That goes for the import as
        // well, which prints no more than its summary line there.
        EXPECT_EQ(RunWithBrokenOutput({"check", base}, closed), 1) << closed;
        EXPECT_EQ(RunWithBrokenOutput({"export", "--format", "json", base}, closed), 1) << closed;
        EXPECT_EQ(
            RunWithBrokenOutput(
                {"import", "--format", "json", "--force", "-o", folder / "copy", json}, closed),
            1)
            << closed;
    }
}

// A set for find: "見出し" with a sub-heading whose caption is not its first
// line, and a heading whose note holds "本文ソ" (ソ's second byte is "\").
SetBytes FindSet() {
    // Heading 1 owns the first two lines, heading 2 the line "hidden" and heading 3 the last two.
    // So "sub" occurs in no note, while "last" is both a caption and a first note line.
    return {Midashi + "\r\n\tsub\r\nlast\r\n",
            Midashi + "\r\nABC and abc\r\nhidden\r\nlast\r\n" + Honbun + So + "\r\n",
            Records({{0, 2}, {2, 1}, {3, 2}})};
}

TEST_F(CliTest, FindPrintsEachMatchingLineWithItsHeadingPathAndLine) {
    WriteSet(base, FindSet());
    const std::string midashi = cp932::ToUtf8(Midashi);
    // Width- and case-blind; a line with two matches is printed once.
    Result r = Run({"find", "ａｂｃ", base});
    EXPECT_EQ(r.status, 0) << r.err;
    // The fields are the heading's number, its path, the line within its note and the text. The
    // line counts from 1 inside the note, not through the whole file.
    EXPECT_EQ(r.out, "1:" + midashi + ":2:ABC and abc\n");
    EXPECT_EQ(r.err, "");
    // A caption that differs from its note's first line is searched: line 0.
    r = Run({"find", "SUB", base + ".Trr"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2:" + midashi + " > sub:0:sub\n");
    // "last" is heading 3's caption and first line: found once, in the note.
    r = Run({"find", "last", base});
    EXPECT_EQ(r.out, "3:last:1:last\n");
    // The second byte of ソ is no backslash; ソ itself is found.
    r = Run({"find", "\\", base});
    // The backslash is the byte 5C, which also ends the two-byte ソ in this set. A search byte by
    // byte would report a match, so the search has to go by characters and end with 1.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    r = Run({"find", cp932::ToUtf8(So), base});
    EXPECT_EQ(r.out, "3:last:2:" + cp932::ToUtf8(Honbun + So) + "\n");
}

TEST_F(CliTest, FindGivesJsonAndTheKanaOption) {
    WriteSet(base, {"x\r\n", "x\r\n" + cp932::FromUtf8("あいう、アイウ") + "\r\n", Records({{0, 2}})});
    Result r = Run({"find", "--json", "--kana", "イ", base});
    ASSERT_EQ(r.status, 0) << r.err;
    // Headings and lines count from 1 but columns from 0, and in characters: い is the second
    // character and gives 1, イ the sixth and gives 5. In stored bytes they would be at 2 and 10.
    EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json::parse(R"([{"heading": 1,
        "path": ["x"], "line": 2, "text": "あいう、アイウ",
        "matches": [{"column": 1, "length": 1, "text": "い"},
                    {"column": 5, "length": 1, "text": "イ"}]}])"));
    r = Run({"find", "--json", "い", base});
    ASSERT_EQ(r.status, 0) << r.err;
    // Without --kana hiragana and katakana stay distinct, so only the first of the two matches
    // remains.
    EXPECT_EQ(nlohmann::json::parse(r.out)[0]["matches"].size(), 1u);
    r = Run({"find", "--json", "zzz", base});
    EXPECT_EQ(r.status, 1);
    // Even with no match the output is valid JSON, an empty array, so a script can parse it
    // without looking at the status first.
    EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json::array());
}

TEST_F(CliTest, FindExitsAsGrepDoes) {
    WriteSet(base, FindSet());
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // 0 means found, 1 not found and 2 an error. A missing set therefore gives 2 here, though
    // export ends with 1 for it: for find, 1 already has a meaning.
    const std::vector<Case> cases = {
        {{"find", "hidden", base}, 0},
        {{"find", "nowhere", base}, 1},
        {{"find", "hidden", base + "-missing"}, 2},
        {{"find", "", base}, 2},
        {{"find", "hidden"}, 2},
        {{"find", "--regex", "hidden", base}, 2},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << "\n" << r.err;
        // An error must explain itself on standard error, so that it can be told from a search
        // that merely found nothing.
        if (c.status == 2) {
            EXPECT_NE(r.err, "") << c.args.back();
        }
    }
}

} // namespace
