/*
 * Runs argument lists through ParseCommandLine and compares the fields of the returned
 * CommandLine, with no window or toolkit started. Two tests are tables of rows, one for accepted
 * lines and one for refused ones; the last checks help and version with single calls. Each list
 * begins with the program name, as argv does, and the checks are non-fatal, so one failing row
 * does not hide the next.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moriso {
namespace {

using Arguments = std::vector<std::string>;

TEST(CommandLine, SplitsTheToolkitsOptionsFromTheDocument) {
    struct Case {
        Arguments given;
        // One argument may become two: "-style=fusion" is expected as "-style", "fusion", while
        // "-qmljsdebugger=port:1" stays whole.
        Arguments toolkit; // after argv[0]
        Arguments documents;
        // True for "-platform" with one dash or two, but not for other toolkit options such as
        // "-style".
        bool platformGiven;
    };
    for (const Case& c : {
             Case{{}, {}, {}, false},
             Case{{"MEMO"}, {}, {"MEMO"}, false},
             Case{{"-platform", "offscreen", "MEMO"}, {"-platform", "offscreen"}, {"MEMO"}, true},
             Case{{"--platform", "xcb"}, {"--platform", "xcb"}, {}, true},
             Case{{"-style=fusion", "MEMO"}, {"-style", "fusion"}, {"MEMO"}, false},
             Case{{"-session", "1234_5", "-reverse"}, {"-session", "1234_5", "-reverse"}, {}, false},
             Case{{"-qmljsdebugger=port:1"}, {"-qmljsdebugger=port:1"}, {}, false},
             // After "--" nothing is an option, also what the toolkit would take.
             Case{{"--", "-platform"}, {}, {"-platform"}, false},
             Case{{"-style", "fusion", "--", "-notes"}, {"-style", "fusion"}, {"-notes"}, false},
             Case{{"--", "--"}, {}, {"--"}, false},
             // A lone "-" is a name, not an option.
             Case{{"-"}, {}, {"-"}, false},
         }) {
        Arguments argv{"moriso"};
        argv.insert(argv.end(), c.given.begin(), c.given.end());
        const CommandLine line = ParseCommandLine(argv);
        std::string trace;
        for (const std::string& a : c.given)
            trace += a + " ";
        SCOPED_TRACE(trace);
        // The program name stays in front of the toolkit's options, even when there are none.
        Arguments toolkit{"moriso"};
        toolkit.insert(toolkit.end(), c.toolkit.begin(), c.toolkit.end());
        EXPECT_EQ(line.error, "");
        EXPECT_EQ(line.toolkitArguments, toolkit);
        EXPECT_EQ(line.documents, c.documents);
        EXPECT_EQ(line.platformGiven, c.platformGiven);
        EXPECT_FALSE(line.help);
        EXPECT_FALSE(line.version);
    }
}

TEST(CommandLine, RefusesUnknownOptionsMissingValuesAndASecondDocument) {
    struct Case {
        Arguments given;
        std::string error;
    };
    // In the last row "--" turns "-b" into a document name, so the error is the second document,
    // not an unknown option.
    for (const Case& c : {
             Case{{"--bogus"}, "unknown option --bogus"},
             Case{{"MEMO", "-x"}, "unknown option -x"},
             Case{{"-platform"}, "option -platform needs a value"},
             Case{{"a", "b"}, "only one document can be opened"},
             Case{{"a", "--", "-b"}, "only one document can be opened"},
         }) {
        Arguments argv{"moriso"};
        argv.insert(argv.end(), c.given.begin(), c.given.end());
        // front() needs a non-empty list, so a row here must give at least one argument.
        EXPECT_EQ(ParseCommandLine(argv).error, c.error) << c.given.front();
    }
}

TEST(CommandLine, HelpAndVersionAreTheProgramsOwn) {
    EXPECT_TRUE(ParseCommandLine({"moriso", "--help"}).help);
    EXPECT_TRUE(ParseCommandLine({"moriso", "-h"}).help);
    EXPECT_TRUE(ParseCommandLine({"moriso", "--version"}).version);
    // After "--" even the program's own option is a document name, so help stays false.
    const CommandLine named = ParseCommandLine({"moriso", "--", "--help"});
    EXPECT_FALSE(named.help);
    EXPECT_EQ(named.documents, Arguments{"--help"});
}

} // namespace
} // namespace moriso
