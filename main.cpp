// Moriso: start-up and shutdown. `moriso [DOCUMENT]`: DOCUMENT, a base path or
// any of the three files of a document, opens at start-up.

#include "platform/errors.h"
#include "platform/file_system.h"
#include "qt/application.h"
#include "qt/main_window.h"
#include "qt/session.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <thread>

namespace {

constexpr const char* Usage = "usage: moriso [DOCUMENT | --help | --version]\n"
                              "  DOCUMENT  a document to open: its base path, or its .Trr, .Txt "
                              "or .DAT file\n";

int Run(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("moriso " MORISO_VERSION "\n", stdout);
        return 0;
    }
    if (!moriso::DisplayNamed()) {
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
    moriso::Application app(argc, argv);
    fonts.join();
    // Qt has taken its own options out of argv by now.
    if (argc > 2) {
        std::fputs(Usage, stderr);
        return 2;
    }
    moriso::SessionOptions options;
    options.document = argc == 2 ? argv[1] : nullptr;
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
