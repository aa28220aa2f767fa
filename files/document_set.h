#pragma once
// A document set on disk: written atomically, read aside. SaveDocument and
// LoadDocument (document_files.cpp) and moriso-doc are built on these.

#include "platform/file_system.h"
#include "document/note_range.h"
#include "document/outline.h"
#include "files/set_stamps.h"
#include "platform/string_list.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace moriso {

// The most headings a set can hold: Start, Count and the heading count are
// 16-bit signed in the format.
inline constexpr std::int32_t MaxDocumentHeadings = 32767;

// Writes the outline file's bytes `outline`, the note lines `lines` and the
// ranges `ranges` (one per heading, in heading order) as the set under `base`,
// replacing the old set as a whole or not at all, under the set's exclusive
// lock (SetLock: a save or load of another program is waited for, a bounded
// time):
//  1. an interrupted earlier save of the set is finished first (see
//     ReadDocumentSet), and temporaries that killed saves left behind are
//     removed; a commit that cannot be finished fails the save before anything
//     is written;
//  2. each file is written to a temporary named with this save's id in its
//     target's folder (a target that is a symbolic link is resolved to the file
//     it leads to; a set found under other letter cases of the extensions is
//     written over those files) and given the permissions of the file it
//     replaces; once all three are written, each is flushed to the disk (their
//     writing to the disk started as each was written, so the flushes overlap);
//  3. whether each temporary can be renamed over its target is checked
//     (IFileSystem::CheckRename), and the folder is flushed, so that the
//     temporaries' names are on the disk too;
//  4. the commit marker, named with the same id and holding the size and hash of
//     each temporary, is created and the folder flushed;
//  5. the temporaries are renamed over their targets: from the first rename on
//     the new set is the one on the disk; the folder is flushed, so that the
//     renames are on the disk before the marker goes, and the marker is removed.
// Only when all of that succeeded has the save succeeded. A failure before the
// first rename removes the marker and the temporaries and leaves the old set as
// it was; a failure after it still raises, and the next load or save finishes
// the commit. The old files are replaced, not written into, so another hard
// link to one of them keeps the old text.
// Failures raise, for the outline and line files, "ファイル %s を作成できません"
// (create) and "ストリーム書き込みエラー" (write, flush), with %s the formed name;
// for the range file, the record file's messages ("ディスクがいっぱいです" for a
// full disk); "ストリーム書き込みエラー" for a folder that cannot be flushed, the
// record file's message for the error number of a rename or removal, or of a
// rename that cannot be made ("ファイルへのアクセスが拒否されました" in a sticky
// folder), and SetLock's message when the lock stays taken.
//
// `underLock`, when given, runs once the set's lock is held and before anything
// of the set is touched: a check that no other writer can come between (the
// window's "did another program change the set"). It refuses the save by
// raising, and then nothing changes. `committed`, when given, runs once the new
// set is in place, still under the lock: the window takes the set's stamps
// there, so that a save another program makes right after is one it asks about.
void WriteDocumentSet(IFileSystem& fs, const std::string& base, const std::string& outline,
                      const TStringList& lines, const std::vector<NoteRange>& ranges,
                      const std::function<void()>& underLock = {},
                      const std::function<void()>& committed = {});

// What reading a set found of a save interrupted after its commit point.
enum class InterruptedSave {
    None,
    // The renames were finished before reading.
    Finished,
    // Its temporaries were not whole and it had renamed nothing: its marker was
    // removed and the set read as it was before that save.
    Abandoned,
    // The folder cannot be written: the committed temporaries were read where
    // they are, the set on the disk left as it is.
    ReadUnfinished,
};

// What ReadDocumentSet read and left out.
struct SetReadReport {
    InterruptedSave interrupted = InterruptedSave::None;
    // For an abandoned save, the first of its temporaries found damaged.
    std::string damagedTemporary;
    ReadReport outline; // captions cut
    ReadReport lines;   // lines cut, NUL bytes skipped
    // The range file's size in bytes (of which only one record per heading is
    // read), measured only when asked for, as it costs one more opening.
    bool measureRangeFile = true;
    long long rangeFileBytes = 0;
    // The set's stamps, taken when asked for under the lock the reading held:
    // the stamps of what was read, never of a save another program made just
    // after.
    bool takeStamps = false;
    SetStamps stamps{};
};

// Reads the set under `base` by the program's reading rules, under the set's
// shared lock (exclusive while it settles an interrupted save): the headings
// into `outline`, which must be empty, the note lines into `lines` and one range
// per heading, in heading order, into `ranges`. A caption that the outline file
// could not hold as it was (see OutlineFileCaption) is given back from the first
// line of its note. Every file is read block by block and never past the largest
// set the format can hold, so what a load costs is bounded whatever the files are.
//
// An interrupted save (a commit marker) is settled first: every temporary the
// marker names must be there and whole, or already renamed over its target,
// before anything is renamed; then the commit is finished, or, where the renames
// cannot be made, read as committed from the temporaries. A commit that renamed
// nothing and whose temporaries are not whole is set aside (Abandoned); one that
// renamed some files and cannot be finished fails with "文書 %s の保存が途中で止
// まっています。ファイル %s を確かめてください", naming the file to look at, and
// nothing is changed.
//
// Fails with "ファイル %s は開けません" when a file cannot be opened or is not a
// regular file (a folder, a FIFO, a device, a link loop), the readers' messages,
// "ファイル読み込みエラー" for an outline of no headings or of more than 32767, or
// a range record that does not fit the line file (a negative Start or Count, or
// a non-empty range past the last line), "ファイルの末尾以降を読み込みました"
// when the range file has fewer records than headings, the record file's
// messages for the range file, which is opened for reading only, and SetLock's
// message when a save of another program holds the lock too long. After a
// failure `outline` may hold headings already read.
InterruptedSave ReadDocumentSet(IFileSystem& fs, const std::string& base, TOutline& outline,
                                TStringList& lines, std::vector<NoteRange>& ranges,
                                SetReadReport* report = nullptr);

// A document read from a set, not yet in any window.
struct LoadedDocument {
    TOutline outline;
    TStringList lines;
    std::vector<NoteRange> ranges; // one per heading, in heading order
};

// ReadDocumentSet into `doc`, which must be fresh.
inline InterruptedSave ReadDocumentSet(IFileSystem& fs, const std::string& base,
                                       LoadedDocument& doc, SetReadReport* report = nullptr) {
    return ReadDocumentSet(fs, base, doc.outline, doc.lines, doc.ranges, report);
}

} // namespace moriso
