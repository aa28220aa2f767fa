#include "platform/settings.h"

#include <algorithm>

namespace moriso {

std::optional<std::string> MemorySettings::Value(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

void MemorySettings::SetValue(const std::string& key, const std::string& value) {
    values_[key] = value;
}

void MemorySettings::Remove(const std::string& key) {
    values_.erase(key);
    const std::string below = key + "/";
    for (auto it = values_.lower_bound(below); it != values_.end() && it->first.starts_with(below);)
        it = values_.erase(it);
}

std::vector<std::string> MemorySettings::ChildKeys(const std::string& group) const {
    const std::string below = group.empty() ? std::string() : group + "/";
    std::vector<std::string> names;
    for (auto it = values_.lower_bound(below); it != values_.end() && it->first.starts_with(below); ++it) {
        const std::string rest = it->first.substr(below.size());
        std::string name = rest.substr(0, rest.find('/'));
        if (names.empty() || names.back() != name)
            names.push_back(std::move(name));
    }
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace moriso
