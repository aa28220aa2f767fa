#pragma once
// The command line of `moriso`: its own options, the toolkit's options (passed on
// to the toolkit untouched), and the document to open. Parsed before the toolkit
// sees anything, so that a wrong call is answered the same with or without a
// display, and a document whose name begins with "-" can follow "--" without the
// toolkit taking it for one of its options.

#include <string>
#include <vector>

namespace moriso {

struct CommandLine {
    // argv[0] and the toolkit's options with their values, in the order given: what
    // the toolkit is started with.
    std::vector<std::string> toolkitArguments;
    std::vector<std::string> documents;
    bool help = false;
    bool version = false;
    // The toolkit was told which platform to use (-platform NAME), so no display
    // needs to be named in the environment.
    bool platformGiven = false;
    // Set for a call that is wrong: an unknown option, an option without its value,
    // more than one document. The message names what was wrong.
    std::string error;
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

} // namespace moriso
