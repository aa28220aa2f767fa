/*
 * Maps a set's base path to the paths of its files and of the hidden files a save puts beside
 * them, and maps chosen names, arguments and folder entries back again. The extension lookup and
 * the link walk ask the file system; the rest works on strings, with a save id drawn from random
 * bits, the process and the clock. Hidden names are built and recognised from the same stem and id
 * form, so a change to either must suit both HiddenName and SaveIdOf, or what earlier saves left
 * is no longer recognised.
 */
#include "files/file_names.h"

#include "platform/hash.h"
#include "platform/sjis.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <unistd.h>

namespace moriso {

namespace {

// The longest name a Linux file system takes for one folder entry.
constexpr std::size_t MaxNameBytes = 255;
constexpr int MaxLinks = 40;

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only A to Z are folded, so bytes of 0x80 and above must match exactly, whatever the locale.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

constexpr std::size_t IdLength = 16;

// The start of every hidden name made for `name`: "." and the name, or, when a
// name of the longest kind would be too long for a folder entry, one built from
// a hash of the name.
std::string HiddenStem(const std::string& name) {
    // Measured with MarkerKind, the longest of the three kinds, and with an id even where none is
    // used, so every hidden name for one `name` gets the same stem. A name of 223 bytes just fits
    // (1 + 223 + 1 + 16 + 14 = 255); one of 224 takes the hashed stem.
    if (1 + name.size() + 1 + IdLength + std::strlen(MarkerKind) <= MaxNameBytes)
        return "." + name;
    const std::uint64_t hash = Hash64(name.data(), name.size());
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return ".moriso-" + std::string(hex);
}

std::string HiddenName(const std::string& folder, const std::string& name, const std::string& id,
                       const char* kind) {
    const std::string entry = HiddenStem(name) + (id.empty() ? "" : "." + id) + kind;
    return folder == "/" ? "/" + entry : folder + "/" + entry;
}

// Accepts exactly the form NewSaveId prints: 16 digits, letters in lower case.
bool IsId(std::string_view text) {
    return text.size() == IdLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t min = 0;
        std::uint32_t code = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2, min = 0x80, code = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3, min = 0x800, code = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4, min = 0x10000, code = b & 0x07;
        } else {
            return false;
        }
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (c & 0x3F);
        }
        // The lead byte's range alone does not rule out every bad form: E0 80 80 decodes to 0,
        // below its minimum 0x800, ED A0 80 to the surrogate 0xD800, and F4 90 80 80 to 0x110000.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

} // namespace

const char* ExtensionOf(DocumentFile file) {
    switch (file) {
    case DocumentFile::Outline:
        return ".Trr";
    case DocumentFile::Lines:
        return ".Txt";
    case DocumentFile::Ranges:
        break;
    }
    return ".DAT";
}

std::string FormedName(const std::string& base, DocumentFile file) {
    return base + ExtensionOf(file);
}

std::string FindDocumentFile(IFileSystem& fs, const std::string& base, DocumentFile file) {
    std::string formed = FormedName(base, file);
    FileInfo info;
    // Lstat does not follow links, so a symbolic link under the formed name counts as found even
    // when it leads nowhere.
    if (fs.Lstat(formed, info) == 0)
        return formed;
    const std::string folder = FolderOf(formed);
    const std::string wanted = NameOf(formed);
    // Every extension is four bytes long, so what is left is the base's own name, which must match
    // in exact case.
    const std::string_view stem = std::string_view(wanted).substr(0, wanted.size() - 4);
    std::vector<std::string> names;
    if (fs.ListFolder(folder, names) != 0)
        return formed;
    const std::string* found = nullptr;
    for (const std::string& name : names) {
        if (name.size() != wanted.size() || std::string_view(name).substr(0, stem.size()) != stem)
            continue;
        if (!EqualIgnoringAsciiCase(std::string_view(name).substr(stem.size()), ExtensionOf(file)))
            continue;
        // With both MEMO.TRR and MEMO.trr there, neither can be preferred, so the lookup falls
        // back to the formed name.
        if (found)
            return formed;
        found = &name;
    }
    if (!found)
        return formed;
    const std::size_t slash = formed.find_last_of('/');
    return slash == std::string::npos ? *found : formed.substr(0, slash + 1) + *found;
}

int FollowLinks(IFileSystem& fs, const std::string& path, std::string& target) {
    std::string current = path;
    for (int links = 0;; ++links) {
        FileInfo info;
        const int rc = fs.Lstat(current, info);
        // A missing file ends the walk with success: a link to a file not yet made gives the path
        // where that file is to be created.
        if (rc == -ENOENT || (rc == 0 && !info.isLink)) {
            target = current;
            return 0;
        }
        if (rc != 0)
            return rc;
        // Checked only while `current` is still a link, so 40 links are followed and a 41st fails.
        // This is also what ends a cycle.
        if (links == MaxLinks)
            return -ELOOP;
        std::string next;
        const int read = fs.ReadLink(current, next);
        if (read != 0)
            return read;
        // A relative link counts from the folder holding the link, not from the working directory:
        // ../M.Trr read at /a/b/M.Trr becomes /a/b/../M.Trr.
        if (!next.empty() && next.front() != '/') {
            const std::size_t slash = current.find_last_of('/');
            if (slash != std::string::npos)
                next.insert(0, current, 0, slash + 1);
        }
        current = std::move(next);
    }
}

std::string NewSaveId() {
    static std::mt19937_64 generator{[] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }()};
    // The process and the clock go in too, so that processes forked from one
    // another (whose generators are copies) still tell their saves apart.
    const auto now =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Multiplying by an odd number modulo 2^64 keeps different clock readings different while
    // spreading them over the high bits.
    const std::uint64_t id = generator() ^ (static_cast<std::uint64_t>(::getpid()) << 40) ^
                             (now * 0x9E3779B97F4A7C15ull);
    char hex[IdLength + 1];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(id));
    return hex;
}

// `target` should already be free of links: a rename over a symbolic link replaces the link, and a
// rename cannot cross file systems, hence the target's own folder.
std::string TemporaryFor(const std::string& target, const std::string& id) {
    return HiddenName(FolderOf(target), NameOf(target), id, TemporaryKind);
}

std::string CommitMarkerFor(const std::string& base, const std::string& id) {
    return HiddenName(FolderOf(base), NameOf(base), id, MarkerKind);
}

std::string LockFileFor(const std::string& base) {
    return HiddenName(FolderOf(base), NameOf(base), "", LockKind);
}

std::optional<std::string> SaveIdOf(const std::string& entry, const std::string& path,
                                    const std::string& kind) {
    const std::string stem = HiddenStem(NameOf(path));
    const std::string_view e = entry;
    // The length test keeps stem and kind from overlapping in a short entry, which would make the
    // length of `middle` wrap around.
    if (e.size() < stem.size() + kind.size() || e.substr(0, stem.size()) != stem ||
        e.substr(e.size() - kind.size()) != kind)
        return std::nullopt;
    const std::string_view middle = e.substr(stem.size(), e.size() - stem.size() - kind.size());
    if (middle.empty())
        return std::string();
    // For the path MEMO, an entry belonging to MEMO.Trr leaves ".Trr." and the id in the middle,
    // and is refused as another file's.
    if (middle.front() == '.' && IsId(middle.substr(1)))
        return std::string(middle.substr(1));
    return std::nullopt;
}

std::string BaseFromChosen(const std::string& fileName) {
    // In UTF-8 every byte of a multi-byte character is 0x80 or above, so a byte
    // scan sees only real separators; code page 932 needs a character scan.
    const bool doubleBytes = !IsUtf8(fileName);
    std::size_t decider = std::string::npos;
    for (std::size_t i = 0; i < fileName.size(); ++i) {
        const auto b = static_cast<unsigned char>(fileName[i]);
        // Steps over the trail byte as well, which may have the value of a separator; a lead byte
        // at the very end just ends the loop.
        if (doubleBytes && sjis::IsLeadByte(b)) {
            ++i;
            continue;
        }
        if (b == '.' || b == '/' || b == ':' || b == '\\')
            decider = i;
    }
    if (decider != std::string::npos && fileName[decider] == '.')
        return fileName.substr(0, decider);
    return fileName;
}

std::string BaseFromArgument(const std::string& argument) {
    const std::string name = NameOf(argument);
    // A name that is nothing but an extension stays whole, as cutting it would leave no name.
    // Other extensions stay too: MEMO.old is kept, where BaseFromChosen would cut it.
    if (name.size() > 4) {
        const std::string_view ext = std::string_view(name).substr(name.size() - 4);
        for (DocumentFile file : AllDocumentFiles)
            if (EqualIgnoringAsciiCase(ext, ExtensionOf(file)))
                return argument.substr(0, argument.size() - 4);
    }
    return argument;
}

} // namespace moriso
