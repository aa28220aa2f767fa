#pragma once
// The recovery file: everything a window holds that is not saved yet, written
// while the user works so that a crash, a kill or a power cut loses at most the
// last moments. It never replaces the document's own files: it carries the bytes
// the three files would hold if the document were saved now, beside what the
// files do not keep (the editor's uncommitted text, the caret, the selection, the
// expanded headings, the modified mark) and what the set on disk was when it was
// opened or saved, so that a restored window still notices another program's
// changes before it saves over them.
//
// The encoding is ours: a magic line, tagged records, and a 64-bit hash of
// everything before it at the end, so a file cut short or changed by anything
// else reads as damaged instead of as a different document.

#include "files/set_stamps.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moriso {

struct RecoveryState {
    // The document's name: its base path, or "NewFile" for one never saved.
    std::string basePath;
    bool modified = false;
    // When the state was taken, seconds since the epoch.
    std::int64_t takenAt = 0;
    // The three files as a save now would write them.
    std::string outlineBytes;
    std::string lineBytes;
    std::string rangeBytes;
    std::int32_t selected = 1;
    // Item numbers of the expanded headings, ascending.
    std::vector<std::int32_t> expanded;
    // The editor: whether it holds changes not yet in the files above, its whole
    // text (UTF-8, as typed, so nothing the files cannot hold is lost by recovery)
    // and the selection in the editor's own offsets.
    bool editorPending = false;
    std::string editorText;
    std::int32_t selStart = 0;
    std::int32_t selLength = 0;
    // The set on disk when it was last opened or saved (.Trr, .Txt, .DAT).
    SetStamps stamps{};

    bool operator==(const RecoveryState& other) const;
};

std::string EncodeRecovery(const RecoveryState& state);
// The state, or nothing when the bytes are not a whole recovery file of a version
// this program reads: cut short, changed, or something else altogether.
std::optional<RecoveryState> DecodeRecovery(const std::string& bytes);

} // namespace moriso
