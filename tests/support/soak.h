#pragma once
// A random-command soak over the in-memory window. A script is a string of
// bytes; each step takes one byte for what the user does (one of the nine
// outline commands, a click, a double-click, a key in the outline, typing, a
// selection, text put on the clipboard by another program, Add text, a save, a
// load) and the bytes it needs for its argument, so that any byte string is a
// script: random ones for the soak, fuzzed ones for the fuzz target. After every
// step the note store's invariants are checked, no text entered (typed, pasted,
// added from a file, long lines among them) is missing from the document, and
// every save is read back in a fresh window.
//
//   Soak soak(folder);
//   std::string failure = soak.Run(script);   // empty when every step kept them

#include "support/memory_app.h"

#include "platform/file_system.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace moriso::testing {

class Soak {
public:
    // Works in `folder`, which must exist: the files of Add text and the saved set.
    explicit Soak(const std::string& folder);
    ~Soak();

    // Runs `script` from the start over a fresh window. Returns what broke at the
    // first step that broke an invariant, with the steps up to it, or "".
    std::string Run(std::string_view script);

    // The steps of `script`, one readable line each ("type 'ab'", "click 2").
    static std::vector<std::string> Describe(std::string_view script);

    int Steps() const { return steps_; }
    int Saves() const { return saves_; }

private:
    std::string CheckInvariants();
    std::string CheckSaveReadsBack();
    // Every text entered since the last step that may remove text (cut, delete,
    // typing or pasting over a selection, a load) is still in the document, in
    // heading order, its line breaks and the splits of long lines aside.
    std::string CheckNothingLost();
    void Entered(std::string bytes);

    std::string folder_;
    std::string base_;
    std::vector<std::string> addFiles_;
    // What each file of addFiles_ adds to a note, line breaks aside; "" where
    // nothing is checked.
    std::vector<std::string> addedText_;
    std::vector<std::string> entered_;
    std::unique_ptr<IFileSystem> fs_;
    std::unique_ptr<MemoryApp> app_;
    int steps_ = 0;
    int saves_ = 0;
};

// `bytes` as lower-case hex, and back.
std::string ToHex(std::string_view bytes);
std::string FromHex(std::string_view hex);

} // namespace moriso::testing
