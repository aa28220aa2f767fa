// Moriso: start-up and shutdown. `moriso [DOCUMENT]`: DOCUMENT, a base path or
// any of the three files of a document, opens at start-up. A wrong call exits 2
// with the usage, before any display is looked for.

#include "app/command_line.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "qt/application.h"
#include "qt/main_window.h"
#include "qt/session.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* Usage =
    "usage: moriso [DOCUMENT | --help | --version]\n"
    "  DOCUMENT  a document to open: its base path, or its .Trr, .Txt or .DAT file;\n"
    "            after --, a name that begins with - is a document too\n"
    "  Qt's own options (-platform NAME, -style NAME, -session ID, ...) go to Qt\n";

int Run(int argc, char** argv) {
    const moriso::CommandLine line = moriso::ParseCommandLine(std::vector<std::string>(argv, argv + argc));
    if (!line.error.empty()) {
        std::fprintf(stderr, "moriso: %s\n%s", line.error.c_str(), Usage);
        return 2;
    }
    if (line.help) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (line.version) {
        std::fputs("moriso " MORISO_VERSION "\n", stdout);
        return 0;
    }
    if (!line.platformGiven && !moriso::DisplayNamed()) {
        std::fprintf(stderr, "%s\n", moriso::NoDisplayMessage());
        return 1;
    }
    moriso::PrepareEnvironment();
    std::thread fonts = moriso::ReadFontConfiguration();
    // Joined on every path: a thread still running when it is destroyed would end
    // the program before main could report why.
    struct Joined {
        std::thread& thread;
        ~Joined() {
            if (thread.joinable())
                thread.join();
        }
    } joined{fonts};
    // The toolkit sees only its own options, so that it takes no document for one;
    // it keeps argc and the strings for its whole life.
    std::vector<std::string> toolkitStrings = line.toolkitArguments;
    std::vector<char*> toolkitArgv;
    toolkitArgv.reserve(toolkitStrings.size() + 1);
    for (std::string& argument : toolkitStrings)
        toolkitArgv.push_back(argument.data());
    toolkitArgv.push_back(nullptr);
    int toolkitArgc = static_cast<int>(toolkitStrings.size());
    moriso::Application app(toolkitArgc, toolkitArgv.data());
    fonts.join();
    moriso::SessionOptions options;
    options.document = line.documents.empty() ? nullptr : line.documents.front().c_str();
    return moriso::RunSession(app, moriso::SystemFileSystem(), options);
}

} // namespace

int main(int argc, char** argv) {
    // Every event is guarded; what is left (start-up or shutdown failing, memory
    // running out outside an event) ends the program with its message, never as
    // an uncaught exception.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s\n", moriso::msg::OutOfMemory);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "%s\n", moriso::msg::IoError(0).c_str());
    }
    return 1;
}
