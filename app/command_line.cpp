#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace moriso {

namespace {

// The toolkit's own options (Qt's QGuiApplication and its X11 platform). Each is
// also accepted with two dashes, and those that take a value also as -name=value.
constexpr std::array<std::string_view, 14> ValueOptions = {
    "platform", "platformpluginpath", "platformtheme", "plugin",   "qwindowgeometry",
    "qwindowicon", "qwindowtitle",    "session",       "style",    "stylesheet",
    "display",  "geometry",           "name",          "title"};
constexpr std::array<std::string_view, 6> FlagOptions = {"reverse", "widgetcount", "nograb",
                                                         "dograb",  "testability", "sync"};

template <std::size_t N>
bool Holds(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    if (arguments.empty())
        return line;
    line.toolkitArguments.push_back(arguments[0]);
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            line.documents.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            line.help = true;
            continue;
        }
        if (argument == "--version") {
            line.version = true;
            continue;
        }
        std::string_view name(argument);
        name.remove_prefix(name.starts_with("--") ? 2 : 1);
        const std::size_t equals = name.find('=');
        const std::string_view bare = name.substr(0, equals);
        if (name.starts_with("qmljsdebugger=") || (equals == std::string_view::npos && Holds(FlagOptions, name))) {
            line.toolkitArguments.push_back(argument);
            continue;
        }
        if (Holds(ValueOptions, bare)) {
            line.platformGiven = line.platformGiven || bare == "platform";
            if (equals != std::string_view::npos) {
                // Qt reads only the two-word form of its options.
                line.toolkitArguments.push_back("-" + std::string(bare));
                line.toolkitArguments.emplace_back(name.substr(equals + 1));
                continue;
            }
            if (i + 1 >= arguments.size()) {
                line.error = "option " + argument + " needs a value";
                return line;
            }
            line.toolkitArguments.push_back(argument);
            line.toolkitArguments.push_back(arguments[++i]);
            continue;
        }
        line.error = "unknown option " + argument;
        return line;
    }
    if (line.documents.size() > 1)
        line.error = "only one document can be opened";
    return line;
}

} // namespace moriso
