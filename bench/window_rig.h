#pragma once
// What the window benchmarks share: a document set written to the temporary
// folder, removed again, and waiting until the window has handled what an
// action posted.

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <string>

namespace moriso::bench {

// Writes the three files under `name` in the temporary folder; returns the base path.
inline std::string WriteSetFiles(const std::string& name, const std::string& outline,
                                 const std::string& text, const std::string& ranges) {
    const std::string base = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(base + ".Trr", std::ios::binary) << outline;
    std::ofstream(base + ".Txt", std::ios::binary) << text;
    std::ofstream(base + ".DAT", std::ios::binary) << ranges;
    return base;
}

inline void RemoveSet(const std::string& base) {
    for (const char* ext : {".Trr", ".Txt", ".DAT"})
        std::filesystem::remove(base + ext);
}

// Until the window has handled what the last action posted: the outline view's
// update, the layout and the redraw.
inline void Drain() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace moriso::bench
