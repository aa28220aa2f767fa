#pragma once
// The user's settings: what Moriso remembers between runs (the window's size, the
// pane width, recent documents, each document's expanded headings). Never kept in
// a document's own files. Keys are "/"-separated names; values are byte strings
// (file names stay native bytes, whether or not they are UTF-8). A store that
// cannot be read or written never stops the program: reads then give nothing and
// writes are dropped, and the front end says so once.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace moriso {

class ISettings {
public:
    virtual ~ISettings() = default;
    virtual std::optional<std::string> Value(const std::string& key) const = 0;
    virtual void SetValue(const std::string& key, const std::string& value) = 0;
    // Removes the key and every key below it ("recent" removes "recent/1" too).
    virtual void Remove(const std::string& key) = 0;
    // The names directly below `group` that hold a value or further keys.
    virtual std::vector<std::string> ChildKeys(const std::string& group) const = 0;
};

// Settings held in memory: for tests and tools, and where the user's own store
// cannot be opened.
class MemorySettings : public ISettings {
public:
    std::optional<std::string> Value(const std::string& key) const override;
    void SetValue(const std::string& key, const std::string& value) override;
    void Remove(const std::string& key) override;
    std::vector<std::string> ChildKeys(const std::string& group) const override;

    const std::map<std::string, std::string>& All() const { return values_; }

private:
    std::map<std::string, std::string> values_;
};

} // namespace moriso
