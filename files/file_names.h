#pragma once
// The names of a document set's files: the three formed from a base path, the
// case-insensitive lookup for sets copied from old disks, the file a symbolic
// link leads to, and the names of the temporaries and the commit marker of the
// atomic save.

#include "platform/file_system.h"

#include <optional>
#include <string>

namespace moriso {

enum class DocumentFile { Outline, Lines, Ranges };
inline constexpr DocumentFile AllDocumentFiles[] = {DocumentFile::Outline, DocumentFile::Lines,
                                                    DocumentFile::Ranges};

// ".Trr", ".Txt", ".DAT".
const char* ExtensionOf(DocumentFile file);

// base + extension: the name the program forms, used in messages.
std::string FormedName(const std::string& base, DocumentFile file);

// The name under which the set's file is read and written: the formed name when
// an entry of that name exists; otherwise the one entry of its folder whose name
// differs from it only in the extension's letter case (MEMO.TRR for MEMO.Trr);
// otherwise (none, or more than one) the formed name.
std::string FindDocumentFile(IFileSystem& fs, const std::string& base, DocumentFile file);

// The file that writing `path` must replace: `path` itself, or the file its chain
// of symbolic links ends at (which need not exist yet). 0 or the negated error
// number (-ELOOP for a chain of more than 40 links).
int FollowLinks(IFileSystem& fs, const std::string& path, std::string& target);

// Every save writes its temporaries and its commit marker under a save id of
// its own, so that a marker commits only the temporaries of the save that made
// it, never those of a later one. An empty id names what earlier versions of the
// program wrote, which had one temporary name per file and one marker per set.
std::string NewSaveId();

// The temporary that the save `id` writes before it renames it over `target`: a
// hidden file in the target's folder.
std::string TemporaryFor(const std::string& target, const std::string& id);

// The commit marker of the save `id` of the set under `base`, in the base path's
// folder. Its presence says that the save's three temporaries are complete on
// the disk and are to be renamed over their targets.
std::string CommitMarkerFor(const std::string& base, const std::string& id);

// The lock file of the set under `base`, in the base path's folder: saves hold
// its lock exclusively and loads shared, whichever program they run in.
std::string LockFileFor(const std::string& base);

// The save id in `entry`, a name in `path`'s folder, when it is a temporary of
// `path` (kind ".moriso-tmp") or a marker of the base path `path` (kind
// ".moriso-commit"), of any save.
std::optional<std::string> SaveIdOf(const std::string& entry, const std::string& path,
                                    const std::string& kind);
inline constexpr const char* TemporaryKind = ".moriso-tmp";
inline constexpr const char* LockKind = ".moriso-lock";
inline constexpr const char* MarkerKind = ".moriso-commit";

// The base path of a file chosen in a file dialog: the name with its extension
// removed. Of ".", "/", ":" and "\", the last one in the name decides: a "." cuts
// the name before it, any other leaves the name whole, so a "." in a folder name
// (/home/u/my.notes/MEMO) cuts nothing. A name that is not UTF-8 is taken for
// code page 932 bytes, read a character at a time, so the trail byte 0x5C of a
// double-byte character is no "\".
std::string BaseFromChosen(const std::string& fileName);

// The base path for a command-line argument: the argument without a ".Trr",
// ".Txt" or ".DAT" extension in any letter case.
std::string BaseFromArgument(const std::string& argument);

} // namespace moriso
