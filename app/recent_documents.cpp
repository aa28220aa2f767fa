#include "app/recent_documents.h"

#include <algorithm>
#include <charconv>

namespace moriso {

namespace {

constexpr const char* RecentGroup = "recent";
constexpr const char* ViewGroup = "views";

std::string Numbers(const std::vector<std::int32_t>& numbers) {
    std::string text;
    for (std::int32_t n : numbers) {
        if (!text.empty())
            text += ',';
        text += std::to_string(n);
    }
    return text;
}

// The numbers of a list written by Numbers, or nothing when any part is not one.
std::optional<std::vector<std::int32_t>> ParseNumbers(const std::string& text) {
    std::vector<std::int32_t> numbers;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        std::int32_t n = 0;
        const auto [next, error] = std::from_chars(p, end, n);
        if (error != std::errc() || n < 1)
            return std::nullopt;
        numbers.push_back(n);
        p = next;
        if (p < end && *p++ != ',')
            return std::nullopt;
    }
    return numbers;
}

} // namespace

std::vector<std::string> RecentDocuments::Paths() const {
    std::vector<std::string> paths;
    for (int i = 1; i <= Max; ++i) {
        const std::optional<std::string> path =
            settings_.Value(std::string(RecentGroup) + "/" + std::to_string(i));
        if (path && !path->empty() && std::find(paths.begin(), paths.end(), *path) == paths.end())
            paths.push_back(*path);
    }
    return paths;
}

void RecentDocuments::Note(const std::string& basePath) {
    std::vector<std::string> paths = Paths();
    paths.erase(std::remove(paths.begin(), paths.end(), basePath), paths.end());
    paths.insert(paths.begin(), basePath);
    if (paths.size() > static_cast<std::size_t>(Max))
        paths.resize(static_cast<std::size_t>(Max));
    Store(paths);
}

void RecentDocuments::Forget(const std::string& basePath) {
    std::vector<std::string> paths = Paths();
    paths.erase(std::remove(paths.begin(), paths.end(), basePath), paths.end());
    Store(paths);
}

void RecentDocuments::Store(const std::vector<std::string>& paths) {
    settings_.Remove(RecentGroup);
    for (std::size_t i = 0; i < paths.size(); ++i)
        settings_.SetValue(std::string(RecentGroup) + "/" + std::to_string(i + 1), paths[i]);
}

std::optional<DocumentView> DocumentViews::Find(const std::string& basePath) const {
    for (const std::string& slot : settings_.ChildKeys(ViewGroup)) {
        const std::string group = std::string(ViewGroup) + "/" + slot;
        if (settings_.Value(group + "/path") != basePath)
            continue;
        DocumentView view;
        const std::optional<std::vector<std::int32_t>> selected =
            ParseNumbers(settings_.Value(group + "/selected").value_or(""));
        const std::optional<std::vector<std::int32_t>> expanded =
            ParseNumbers(settings_.Value(group + "/expanded").value_or(""));
        if (!selected || selected->size() != 1 || !expanded)
            return std::nullopt;
        view.selected = selected->front();
        view.expanded = *expanded;
        return view;
    }
    return std::nullopt;
}

void DocumentViews::Keep(const std::string& basePath, const DocumentView& view) {
    // Slots are numbered by use: the newest has the highest number, and the
    // oldest goes once there are more than Max.
    std::vector<std::pair<long long, std::string>> slots;
    long long newest = 0;
    for (const std::string& slot : settings_.ChildKeys(ViewGroup)) {
        long long number = 0;
        const auto [end, error] = std::from_chars(slot.data(), slot.data() + slot.size(), number);
        if (error != std::errc() || end != slot.data() + slot.size()) {
            settings_.Remove(std::string(ViewGroup) + "/" + slot);
            continue;
        }
        if (settings_.Value(std::string(ViewGroup) + "/" + slot + "/path") == basePath) {
            settings_.Remove(std::string(ViewGroup) + "/" + slot);
            continue;
        }
        slots.emplace_back(number, slot);
        newest = std::max(newest, number);
    }
    std::sort(slots.begin(), slots.end());
    while (slots.size() >= static_cast<std::size_t>(Max)) {
        settings_.Remove(std::string(ViewGroup) + "/" + slots.front().second);
        slots.erase(slots.begin());
    }
    const std::string group = std::string(ViewGroup) + "/" + std::to_string(newest + 1);
    settings_.SetValue(group + "/path", basePath);
    settings_.SetValue(group + "/selected", std::to_string(view.selected));
    settings_.SetValue(group + "/expanded", Numbers(view.expanded));
}

} // namespace moriso
