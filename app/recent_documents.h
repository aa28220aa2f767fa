#pragma once
// What Moriso remembers of the documents a user works on, in the user's settings
// and never in the documents' files: the last documents opened or saved (the
// ファイル menu's list), and each document's view (the expanded headings and the
// selected one) to restore when it is opened again.

#include "platform/settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moriso {

class RecentDocuments {
public:
    static constexpr int Max = 8;

    explicit RecentDocuments(ISettings& settings) : settings_(settings) {}

    // The base paths, the most recent first; at most Max.
    std::vector<std::string> Paths() const;
    // `basePath` was opened or saved: it goes to the top, once.
    void Note(const std::string& basePath);
    void Forget(const std::string& basePath);

private:
    void Store(const std::vector<std::string>& paths);
    ISettings& settings_;
};

struct DocumentView {
    std::int32_t selected = 1;
    // Item numbers, ascending.
    std::vector<std::int32_t> expanded;
};

// The views of the documents opened last; older ones are forgotten, so the
// settings stay small however many documents pass through.
class DocumentViews {
public:
    static constexpr int Max = 64;

    explicit DocumentViews(ISettings& settings) : settings_(settings) {}

    std::optional<DocumentView> Find(const std::string& basePath) const;
    void Keep(const std::string& basePath, const DocumentView& view);

private:
    ISettings& settings_;
};

} // namespace moriso
