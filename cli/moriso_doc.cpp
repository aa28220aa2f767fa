// moriso-doc: a document set from the command line. It moves documents to and
// from the exchange formats through the document's own reader and atomic
// writer, so that what it writes opens in the window; check reads the Document
// alone, as LoadDocument does, and reports what is wrong with the set. The
// formats' names, their help and the messages that name them come from the
// formats' list.

#include "cli/doc_set.h"
#include "cli/find_command.h"
#include "cli/formats.h"
#include "files/document_io.h"
#include "files/file_names.h"
#include "platform/file_system.h"
#include "platform/errors.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace moriso;
using namespace moriso::doc;

namespace {

// The values that export, import and check return; Run passes RunFind's value on unchanged, and
// find's help gives 1 and 2 meanings of its own. The help texts below state these numbers for
// scripts, so a change here has to be made there too.
constexpr int ExitOk = 0;
constexpr int ExitProblem = 1;
constexpr int ExitUsage = 2;

// Larger than any export of a document within the format's limits, hex and
// escapes included; a longer input is refused before it fills the memory.
constexpr std::size_t MaxInputBytes = std::size_t{256} << 20;

// The formats a line each, with the extensions that name them.
std::string FormatLines() {
    // Titles line up at column 12 where the name leaves room, else follow it after two spaces. A
    // name of 4 letters makes a line of 6 characters, padded to 12; one of 11 letters makes 13,
    // padded to 15.
    std::string out;
    for (const Format* format : Formats()) {
        std::string line = "  " + std::string(format->Name());
        line.resize(std::max<std::size_t>(12, line.size() + 2), ' ');
        line += std::string(format->Title()) + " (";
        for (std::size_t i = 0; i < format->Extensions().size(); ++i)
            line += (i == 0 ? "" : ", ") + std::string(format->Extensions()[i]);
        out += line + ")\n";
    }
    return out;
}

// The list of formats is built at run time and set between two fixed pieces of text, so a format
// added to Formats() appears here without an edit.
std::string MainFooter() {
    return R"(Reads and writes Moriso document sets: BASE.Trr (headings), BASE.Txt (note
lines) and BASE.DAT (ranges). BASE is the base path or the name of any of the
three files. The formats of export and import (--format, and the extensions
that name them without --format):
)" + FormatLines() +
           R"(
Run "moriso-doc COMMAND --help" for a command's details.
)";
}

// The formats' names joined as a sentence lists them: "a, b or c".
std::string Listed(const std::vector<std::string>& items) {
    std::string out;
    // The last item gets " or ", the ones between get a comma. One item stands alone, two become
    // "a or b", and an empty list gives an empty string.
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i == 0 ? "" : i + 1 == items.size() ? " or " : ", ") + items[i];
    return out;
}

// Owned strings rather than views, as both CLI::IsMember and Listed take them. The same list
// supplies the usage lines, the --format help and the check of its value, so these three agree.
std::vector<std::string> FormatNames() {
    std::vector<std::string> names;
    for (const Format* format : Formats())
        names.emplace_back(format->Name());
    return names;
}

// Joined by Listed, the titles complete the one-line descriptions of export and import in the list
// of commands.
std::vector<std::string> FormatTitles() {
    std::vector<std::string> titles;
    for (const Format* format : Formats())
        titles.emplace_back(format->Title());
    return titles;
}

// Extensions of the formats in list order, flattened into one list. The help's extension rule and
// the error for an unknown extension both use it, so they name the same set.
std::vector<std::string> AllExtensions() {
    std::vector<std::string> extensions;
    for (const Format* format : Formats())
        for (const std::string_view extension : format->Extensions())
            extensions.emplace_back(extension);
    return extensions;
}

// One paragraph a format: its name, and its text from the tenth column on.
std::string FormatParagraphs(std::string_view (Format::*help)() const) {
    constexpr std::size_t Indent = 10;
    std::string out;
    // The caller picks ExportHelp or ImportHelp through the member pointer, so both footers share
    // one layout.
    for (const Format* format : Formats()) {
        std::string name(format->Name());
        name.resize(std::max(Indent, name.size() + 2), ' ');
        out += name;
        const std::string_view text = (format->*help)();
        // Cuts the text at its newlines; only lines after the first are indented, as the first
        // follows the name. For "a\nb" the pieces run from 0 to 1 and from 2 to 3, then begin is 4
        // and the loop stops. Without a newline find returns npos, which min turns into the text's
        // size. A newline at the very end adds no empty line.
        for (std::size_t begin = 0; begin < text.size();) {
            const std::size_t end = std::min(text.find('\n', begin), text.size());
            if (begin > 0)
                out.append(Indent, ' ');
            out.append(text.substr(begin, end - begin)).append("\n");
            begin = end + 1;
        }
    }
    return out;
}

// Shared by the export and import footers; `file` is the placeholder their usage lines show, not a
// real path.
std::string ExtensionRule(const std::string& file) {
    return "Without --format, the format is the one that " + file + "'s extension names:\n" +
           Listed(AllExtensions()) + ".\n";
}

// The promises in this text are kept by other functions: WriteOutput and ReplaceFile for --force,
// links, devices and whole replacement, Export for --strict and the exit status. Change them
// together.
std::string ExportFooter() {
    return R"(Writes the document as the program holds it after opening it, as UTF-8 text
(to FILE, or to standard output for "-" or no -o). Headings come in heading
order, level 1 for the top level.

)" + FormatParagraphs(&Format::ExportHelp) +
           "\n" + ExtensionRule("FILE") + R"(
What the format cannot hold exactly is reported on standard error with its
place (heading number, caption or line), and --strict writes nothing then:
bytes that are no character of code page 932 become U+FFFD in the texts, and
every heading that would not read back as it is.
An existing FILE is replaced only with --force, and then whole or not at all,
keeping its mode and owner; a symbolic link is followed and the file it leads
to replaced. A device, a FIFO, /dev/stdout or a /dev/fd/N path is written
through, without --force. Replacing makes a new file, so another hard link to
the old one keeps the old text.

exit status: 0 when the document was written, 1 when it could not be read or
written (the message goes to standard error), 2 for a wrong call.
)";
}

// The limits are written out as plain numbers here, so they do not follow a change of the
// constants that Check reports from.
std::string ImportFooter() {
    return R"(Reads FILE ("-" for standard input), UTF-8 text, and saves it as the
document set BASE (by default FILE without its extension) as the program saves:
the three files are replaced together or not at all, and an existing set only
with --force.

)" + FormatParagraphs(&Format::ImportHelp) +
           "\n" + ExtensionRule("FILE") + R"(
What changes on the way is reported on standard error with its place (heading
number, caption or line): a character that code page 932 cannot hold becomes
"?", a note line longer than 255 bytes is split into lines of at most 255
bytes, NUL and Ctrl+Z become "?". --strict refuses the import instead.
Refused before anything is written: input that is not of the format, no
headings, a first heading not at level 1, a level more than one deeper than the
heading before or deeper than 256, a caption longer than 255 bytes, more than
32767 headings or more than 16368 note lines.

exit status: 0 when the set was written, 1 when the input was refused or the
set could not be written (the message goes to standard error), 2 for a wrong
call.
)";
}

// Each tag before a colon is the start of a line that Check builds, spelled there a second time. A
// tag added or renamed in Check has to be changed here as well, and so have the two limits, which
// Check takes from MaxDocumentHeadings and TStringList::MaxCount.
const char* const CheckFooter =
    R"(Reads the set as the program does and reports, one finding per line:
  missing: FILE            a file of the set does not exist
  error: MESSAGE           the set cannot be opened (the program's message)
  overlap: ...             two headings share note lines
  unused: ...              note lines that no heading uses
  cut: ...                 a caption or note line longer than 255 bytes, of
                           which only the first bytes are kept
  skipped: ...             NUL bytes in the line file, which are not read
and, for information only:
  found: FILE as NAME      a file found under other letter cases
  completed: ...           an interrupted save was finished before reading
  abandoned: ...           an interrupted save whose files are not whole was
                           set aside (the file named is the one to look at)
  unfinished: ...          an interrupted save was read as committed without
                           finishing it, as the folder cannot be written
  extra: ...               range records beyond the last heading (ignored)
  limits: ...              headings and note lines used, of the most a
                           document holds (32767 and 16368)
The last line is "clean: ..." or "problems: N".

exit status: 0 when the document loads cleanly, 1 otherwise, 2 for a wrong call.
)";

// Describes the output of RunFind, to which Run hands the parsed FindCall. Its exit status differs
// from the other commands': 1 means no match, and a set that cannot be read gives 2.
const char* const FindFooter =
    R"(Prints every line of the document's notes that contains PATTERN, as the
window's find compares text: Latin letters regardless of case, full-width and
half-width forms alike (ＡＢＣ is abc, ｶﾞ is ガ), whole characters only, never
across a line break. PATTERN is literal text, as with grep -F; a character that
code page 932 cannot hold becomes "?", as it would in a note. A caption is
searched where it differs from its note's first line.

Each matching line is printed once:
  HEADING:PATH:LINE:TEXT
HEADING is the heading's number (1 for the first, in outline order), PATH its
captions from the top level down joined by " > ", LINE the line's number in
the note (1 for the first; 0 when the match lies in the caption alone), TEXT
the line.

--kana    hiragana and katakana are equal (かな finds カナ)
--json    one JSON array: [{"heading": N, "path": ["...", ...], "line": N,
          "text": "...", "matches": [{"column": N, "length": N,
          "text": "..."}]}, ...], columns and lengths in characters from 0

exit status: 0 when something matched, 1 when nothing did, 2 when the set
cannot be read or for a wrong call.
)";

// CLI11's help with our usage line first and our explanation as the footer.
class HelpFormatter : public CLI::Formatter {
public:
    // Filled in Run. A key has to equal the name its CLI::App was made with, or make_usage finds
    // nothing and the help lacks its usage line.
    std::map<std::string, std::string> usage; // by the command's name

    // The commands' one-line descriptions are for the list of commands only.
    std::string make_description(const CLI::App*) const override { return {}; }

    // Called by CLI11 while it builds a help text, and directly by usageError in Run, so a wrong
    // call shows the same usage line as --help. A command missing from the map gives an empty
    // string.
    std::string make_usage(const CLI::App* app, std::string) const override {
        const auto it = usage.find(app->get_name());
        return it == usage.end() ? std::string() : "usage: " + it->second + "\n";
    }
};

// Returns the exit status, so a command can report and leave in one statement: return Fail(...).
int Fail(const std::string& message) {
    std::cerr << "moriso-doc: " << message << "\n";
    return ExitProblem;
}

// Notices go to standard error because standard output may be carrying the exported text itself.
void Report(const std::vector<Notice>& notices) {
    for (const Notice& notice : notices)
        std::cerr << "moriso-doc: " << Describe(notice) << "\n";
}

// The message is copied into a string at once, since strerror may reuse its buffer at the next
// call. Callers that clean up first save errno beforehand, as close and unlink can change it.
std::string ErrorText(int error) {
    return std::strerror(error);
}

// Reads all of `path` ("-": standard input), at most MaxInputBytes. An empty
// string for success, else the message.
std::string ReadInput(const std::string& path, std::string& data) {
    // Standard input is used as it stands and is not closed at the end; a file opened here is.
    const bool standardInput = path == "-";
    const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "cannot read " + path + ": " + ErrorText(errno);
    std::string message;
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read that a signal interrupted before any byte arrived is tried again and does not
        // count as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            message = "cannot read " + path + ": " + ErrorText(errno);
            break;
        }
        // Zero bytes mean the end of the input. An empty file therefore succeeds with `data` left
        // empty, and what to make of that is up to the format's reader.
        if (n == 0)
            break;
        // Checked before appending, so `data` never grows past the limit. The size is counted
        // while reading and not asked of the file, as a pipe has none to give. An input of exactly
        // MaxInputBytes still passes.
        if (data.size() + static_cast<std::size_t>(n) > MaxInputBytes) {
            message = (standardInput ? std::string("standard input") : path) +
                      " is larger than any document can be (" +
                      std::to_string(MaxInputBytes >> 20) + " MiB)";
            break;
        }
        // Appends to what `data` holds, so the caller passes an empty string. After a failure it
        // may contain the part read so far.
        data.append(buffer, static_cast<std::size_t>(n));
    }
    if (!standardInput)
        ::close(fd);
    return message;
}

// Writes until all bytes are taken, since one write may accept fewer than asked, as pipes do.
// After a failed write errno still tells the reason, and part of the data may already be out.
// Empty data succeeds without a write.
bool WriteFully(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The descriptor that `path` names when it is one of the process's own
// (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N), or -1. Such a path is
// written through as the shell would write to the descriptor, wherever it leads.
int DescriptorNamed(const std::string& path) {
    if (path == "/dev/stdout")
        return STDOUT_FILENO;
    if (path == "/dev/stderr")
        return STDERR_FILENO;
    for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        // The bare prefix, with no number after it, is not a descriptor's name; it ends as -1 and
        // WriteOutput treats it like any other path.
        if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size())
            continue;
        const std::string number = path.substr(prefix.size());
        // Digits only and at most six of them, so stoi below can neither throw nor overflow.
        if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 6)
            return -1;
        // F_GETFD succeeds only for an open descriptor. "/dev/fd/3" gives 3 when the caller's
        // shell opened it, else -1, and WriteOutput then goes on with the path as a file name.
        const int fd = std::stoi(number);
        return ::fcntl(fd, F_GETFD) >= 0 ? fd : -1;
    }
    return -1;
}

// Replaces the regular file `path` (or makes it, when `existing` is null) with
// `data`: written beside it, flushed and renamed over it, so it is replaced whole
// or not at all. A replaced file keeps its mode and, where the process may give
// it, its owner and group; other hard links to it keep the old text.
std::string ReplaceFile(IFileSystem& fs, const std::string& path, const std::string& data,
                        const struct stat* existing) {
    // The temporary file lies in the target's own folder because rename is atomic only within one
    // file system. For "/tmp/out.txt" the pattern is "/tmp/.out.txt.XXXXXX"; for the root folder
    // the name part is left empty, so that the path does not begin with two slashes.
    const std::string folder = FolderOf(path);
    std::string temporary =
        (folder == "/" ? std::string() : folder) + "/." + NameOf(path) + ".XXXXXX";
    // mkstemp puts the name it chose into `temporary`, which the rename and the unlink below rely
    // on.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return "cannot write " + path + ": " + ErrorText(errno);
    mode_t mode = 0;
    if (existing) {
        // The type bits of st_mode are dropped; 07777 keeps the permission bits along with
        // set-user-ID, set-group-ID and sticky.
        mode = existing->st_mode & 07777;
        // Where the owner cannot be kept, the group still may; where neither can,
        // the file is the exporting user's, as any file they write.
        if (::fchown(fd, existing->st_uid, existing->st_gid) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), existing->st_gid) != 0) {
        }
    } else {
        // mkstemp makes the file private; a new export is an ordinary file.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // The mask can be read only by setting it, hence the two calls. With a usual mask of 022
        // the mode is 0666 & ~022, that is 0644, as for a file made by open.
        mode = 0666 & ~mask;
    }
    // The chain stops at its first failure, so errno belongs to the call that failed; it is saved
    // before close can overwrite it. The mode is set and the data flushed before the rename, so
    // `path` never shows a private or half-written file.
    bool written = ::fchmod(fd, mode) == 0 && WriteFully(fd, data) && ::fsync(fd) == 0;
    int error = errno;
    // close runs in either case, but its own error counts only when everything before it
    // succeeded; otherwise the earlier reason is the one to report.
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    // Up to this rename the old file is untouched. Any failure until then removes the temporary
    // file and leaves `path` as it was.
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return "cannot write " + path + ": " + ErrorText(error);
    }
    // The rename is on the disk only once the folder is: a flush that fails is a
    // failed export, as it is a failed save.
    if (const int synced = fs.SyncFolder(folder); synced != 0)
        return "cannot write " + path + ": " + ErrorText(-synced);
    return {};
}

// Writes `data` to `path` ("-": standard output). What is no regular file (a
// device, a FIFO, the process's own descriptors) is written through, and needs
// no --force; a symbolic link is followed, and the file it leads to is replaced
// (ReplaceFile) in its own folder, an existing one only with --force.
std::string WriteOutput(IFileSystem& fs, const std::string& path, const std::string& data,
                        bool force) {
    // Asked before the file system is, so a path such as /dev/stdout writes to the descriptor
    // already open, at its present position, even where the shell has redirected it to a regular
    // file. ReplaceFile would put a new file in that one's place.
    const int own = path == "-" ? STDOUT_FILENO : DescriptorNamed(path);
    if (own >= 0) {
        if (!WriteFully(own, data))
            return "cannot write to " + (path == "-" ? std::string("standard output") : path) +
                   ": " + ErrorText(errno);
        return {};
    }
    // From here on `target` is the file worked on, while messages keep naming `path`, which is
    // what the user typed. FollowLinks, like SyncFolder, returns a negative errno value, hence the
    // changed sign.
    std::string target;
    if (const int rc = FollowLinks(fs, path, target); rc != 0)
        return "cannot write " + path + ": " + ErrorText(-rc);
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        // Only a file that does not exist may be created. Another error, such as a folder that may
        // not be searched, says nothing about whether there is a file to protect with --force.
        if (errno != ENOENT)
            return "cannot write " + path + ": " + ErrorText(errno);
        return ReplaceFile(fs, target, data, nullptr);
    }
    // Refused with its own message, since a directory is no regular file either and would
    // otherwise reach the writing through below.
    if (S_ISDIR(st.st_mode))
        return "cannot write " + path + ": " + ErrorText(EISDIR);
    if (S_ISREG(st.st_mode)) {
        if (!force)
            return path + " exists; add --force to replace it";
        return ReplaceFile(fs, target, data, &st);
    }
    // Neither O_CREAT nor O_TRUNC, as the target exists and is a device or the like. O_NOCTTY
    // keeps a terminal named as output from becoming the process's controlling terminal.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return "cannot write " + path + ": " + ErrorText(errno);
    const bool written = WriteFully(fd, data);
    // Saved before close, which may change errno. When the writing went well and close fails,
    // errno is the reason; when the writing failed, `error` is.
    const int error = errno;
    if (::close(fd) != 0 && written)
        return "cannot write " + path + ": " + ErrorText(errno);
    if (!written)
        return "cannot write " + path + ": " + ErrorText(error);
    return {};
}

// The message of the failure `read` raised, empty when it raised none.
template <class Read> std::string FailureOf(Read read) {
    // Turns exceptions into the same convention as ReadInput and WriteOutput: an empty string is
    // success. bad_alloc comes first because it derives from std::exception and would otherwise be
    // caught there with its less telling text. Anything not derived from std::exception passes on
    // to main.
    try {
        read();
        return {};
    } catch (const std::bad_alloc&) {
        return msg::OutOfMemory;
    } catch (const std::exception& e) {
        return e.what();
    }
}

// Filled by CLI11 from the command line. An empty `format` means that the extension of `output`
// decides; with `output` left at "-" there is no extension, so --format is then required.
struct ExportCall {
    std::string format, output = "-", base;
    bool force = false, strict = false;
};

// Reads the set, turns it into text in memory, and writes only once both have worked, so a failure
// in either leaves an existing FILE alone. WriteChecked collects in `notices` what the format
// cannot hold exactly.
int Export(const ExportCall& call, const Format& format, IFileSystem& fs) {
    const std::string base = BaseFromArgument(call.base);
    DocOutline outline;
    if (std::string error = FailureOf([&] { outline = ReadDocumentSet(fs, base); }); !error.empty())
        return Fail(error);
    std::vector<Notice> notices;
    std::string text;
    if (std::string error = FailureOf([&] { text = WriteChecked(format, outline, notices); });
        !error.empty())
        return Fail(error);
    // Reported before the test for --strict, so a refused export still lists every place that
    // caused the refusal.
    Report(notices);
    if (call.strict && !notices.empty())
        return Fail("nothing written: --strict, and " + std::string(format.Name()) +
                    " cannot hold the document exactly");
    if (std::string error = WriteOutput(fs, call.output, text, call.force); !error.empty())
        return Fail(error);
    return ExitOk;
}

// An empty `base` means that -o was not given, and DefaultBase derives it from `file`. The check
// against empty values in Run keeps -o "" from being taken for that.
struct ImportCall {
    std::string format, base, file;
    bool force = false, strict = false;
};

// FILE without the extension of its last name part.
std::string DefaultBase(const std::string& file) {
    // Only a dot inside the last name part, and not at its start, begins an extension. "a/b.c.txt"
    // gives "a/b.c", while "dir.d/notes" and "a/.notes" stay whole: in the first the dot lies
    // before the slash, in the second right after it.
    const std::size_t slash = file.rfind('/');
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot == (slash == std::string::npos ? 0 : slash + 1))
        return file;
    return file.substr(0, dot);
}

// Everything that can refuse the input comes before the set is touched: reading, parsing, the
// limits, --strict and the test for an existing set. Only then does WriteDocumentSet write.
int Import(const ImportCall& call, const Format& format, IFileSystem& fs) {
    std::string data;
    if (std::string error = ReadInput(call.file, data); !error.empty())
        return Fail(error);
    // A UTF-8 byte order mark is dropped so that the format's reader does not take it for text.
    // Input shorter than three bytes simply compares unequal.
    if (data.compare(0, 3, "\xEF\xBB\xBF") == 0)
        data.erase(0, 3);
    const std::string source = call.file == "-" ? "standard input" : call.file;

    std::vector<Notice> notices;
    DocOutline outline;
    // Written out instead of using FailureOf, because these messages name the source and say that
    // nothing was written, except when memory ran out.
    try {
        outline = ImportHeadings(format.Read(data), notices);
    } catch (const ImportError& e) {
        return Fail(source + ": " + e.what() + "; nothing written");
    } catch (const std::bad_alloc&) {
        return Fail(msg::OutOfMemory);
    } catch (const std::exception& e) {
        return Fail(source + ": " + e.what() + "; nothing written");
    }
    Report(notices);
    if (call.strict && !notices.empty())
        return Fail(source + ": nothing written: --strict, and the text had to change");

    const std::string base =
        BaseFromArgument(call.base.empty() ? DefaultBase(call.file) : call.base);
    // One existing file of the three is enough to refuse, so an incomplete set is not overwritten
    // unasked either.
    if (!call.force) {
        if (const std::string existing = ExistingSetFile(fs, base); !existing.empty())
            return Fail(existing + " exists; add --force to replace the set " + base);
    }
    if (std::string error = FailureOf([&] { WriteDocumentSet(fs, outline, base); }); !error.empty())
        return Fail(error);
    // Counted for the summary on standard output, which also shows the base that was used when
    // none was given.
    std::size_t lines = 0;
    for (const DocHeading& heading : outline.headings)
        lines += heading.note.size();
    std::cout << base << ": " << outline.headings.size()
              << (outline.headings.size() == 1 ? " heading, " : " headings, ") << lines
              << (lines == 1 ? " note line\n" : " note lines\n");
    // Output to cout is buffered, so a full disk or closed pipe may show only at the flush. The
    // set stays written, and the message says so, but the exit status is 1.
    if (!std::cout.flush())
        return Fail("the set " + base + " was written, but standard output cannot be");
    return ExitOk;
}

// Both numbers count from 1 and both ends are included; callers convert from ranges that start at
// 0 and exclude their end.
std::string LineSpan(int first, int last) {
    return first == last ? "line " + std::to_string(first)
                         : "lines " + std::to_string(first) + "-" + std::to_string(last);
}

// Adds a plain "s" for every number but 1, so 0 gives "0 headings". It suits only words with a
// regular plural.
std::string Counted(long n, const std::string& what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// Collects the lines in `report` and prints them together at the end. Lines added through
// `problem` count towards the exit status; lines pushed to `report` directly are information only.
int Check(const std::string& argument, IFileSystem& fs) {
    const std::string base = BaseFromArgument(argument);
    std::vector<std::string> report;
    int problems = 0;
    auto problem = [&](std::string line) {
        report.push_back(std::move(line));
        ++problems;
    };

    // Read as LoadDocument reads it; the readers say what they cut and skipped.
    Document doc;
    // Holds what the readers had to cut, skip or settle, apart from the Document itself. It is
    // looked at even when reading failed, as an interrupted save may have been dealt with before
    // that.
    SetReadReport read;
    const std::string error = FailureOf([&] { ReadDocument(fs, base, doc, &read); });

    if (read.interrupted == InterruptedSave::Finished)
        report.push_back("completed: an interrupted save of " + base + " was finished");
    else if (read.interrupted == InterruptedSave::Abandoned)
        report.push_back("abandoned: an interrupted save of " + base + " was set aside, as " +
                         read.damagedTemporary + " is not whole; the set was read as it was");
    else if (read.interrupted == InterruptedSave::ReadUnfinished)
        report.push_back("unfinished: an interrupted save of " + base +
                         " was read as committed; the folder cannot be written, so the set on "
                         "the disk is left as it is");
    std::string names[3];
    // Looked up after the reading, since finishing an interrupted save may have changed the files
    // on the disk. The names found are kept for the messages below, indexed by the value of
    // DocumentFile.
    for (DocumentFile file : AllDocumentFiles) {
        const std::string formed = FormedName(base, file);
        const std::string found = FindDocumentFile(fs, base, file);
        names[static_cast<int>(file)] = found;
        FileInfo info;
        if (fs.Lstat(found, info) != 0)
            problem("missing: " + formed);
        else if (found != formed)
            report.push_back("found: " + formed + " as " + NameOf(found));
    }
    // A set that could not be opened gets no findings on its contents, as `doc` may be incomplete.
    // The message goes to standard error as well as into the report.
    if (!error.empty()) {
        std::cerr << "moriso-doc: " << error << "\n";
        problem("error: " + error);
    } else {
        const std::int32_t headings = doc.olTree.ItemCount();
        const int lineCount = doc.NoteStore->Count();
        const std::string& lineFile = names[static_cast<int>(DocumentFile::Lines)];

        // Cut indexes count from 0, the numbers shown from 1.
        for (const ReadReport::Cut& cut : read.outline.cuts)
            problem("cut: caption of heading " + std::to_string(cut.index + 1) + " has " +
                    std::to_string(cut.bytes) + " bytes, " + std::to_string(cut.kept) + " kept");
        for (const ReadReport::Cut& cut : read.lines.cuts)
            problem("cut: line " + std::to_string(cut.index + 1) + " of " + lineFile + " has " +
                    std::to_string(cut.bytes) + " bytes, " + std::to_string(cut.kept) + " kept");
        if (read.lines.skippedNuls > 0)
            problem("skipped: " + lineFile + " holds " +
                    Counted(static_cast<long>(read.lines.skippedNuls), "NUL byte") +
                    ", which are not read");

        // Ranges by their first line: a sweep finds overlaps and lines no range covers.
        struct Span {
            int start;
            int end;
            std::int32_t heading;
        };
        std::vector<Span> spans;
        for (std::int32_t i = 1; i <= headings; ++i) {
            const NoteRange& range = doc.RangeOf(i);
            if (range.Count > 0)
                spans.push_back({range.Start, range.Start + range.Count, i});
        }
        // Stable, so of two headings that start at the same line the one earlier in the outline
        // comes first and is named first.
        std::stable_sort(spans.begin(), spans.end(),
                         [](const Span& a, const Span& b) { return a.start < b.start; });
        int covered = 0;
        std::int32_t coveringHeading = 0;
        for (const Span& span : spans) {
            if (span.start > covered)
                problem("unused: " + LineSpan(covered + 1, span.start) + " of " + lineFile +
                        (span.start == covered + 1 ? " belongs" : " belong") + " to no heading");
            else if (span.start < covered)
                problem("overlap: headings " + std::to_string(coveringHeading) + " and " +
                        std::to_string(span.heading) + " share " +
                        LineSpan(span.start + 1, std::min(covered, span.end)) + " of " + lineFile);
            // A span that lies inside an earlier one does not move the mark. With 0-10, 2-4 and
            // 5-6 the third is still compared with the first heading, whose lines it really
            // shares.
            if (span.end > covered) {
                covered = span.end;
                coveringHeading = span.heading;
            }
        }
        // The loop sees gaps only in front of a span; lines after the last one, or all lines when
        // no heading has any, are found here.
        if (lineCount > covered)
            problem("unused: " + LineSpan(covered + 1, lineCount) + " of " + lineFile +
                    (lineCount == covered + 1 ? " belongs" : " belong") + " to no heading");

        const std::string& rangeFile = names[static_cast<int>(DocumentFile::Ranges)];
        // A range record takes 4 bytes. With 3 headings a file of 20 bytes holds 5 records, two
        // more than are used. The product is formed as long long so that it cannot overflow.
        if (read.rangeFileBytes > static_cast<long long>(headings) * 4)
            report.push_back("extra: " + rangeFile + " holds " +
                             Counted(static_cast<long>(read.rangeFileBytes / 4), "record") +
                             " for " + Counted(headings, "heading"));
        // How close the document is to what a document can hold: past them
        // nothing more can be added in the window.
        const auto share = [](long long used, long long most) {
            return std::to_string(used) + " of " + std::to_string(most) + " (" +
                   std::to_string(used * 100 / most) + "%)";
        };
        report.push_back("limits: headings " + share(headings, MaxDocumentHeadings) +
                         ", note lines " + share(lineCount, TStringList::MaxCount));
        if (problems == 0)
            report.push_back("clean: " + Counted(headings, "heading") + ", " +
                             Counted(lineCount, "note line"));
    }
    // Added last, so the report ends with the verdict. The "clean" line is pushed only when
    // nothing was counted, so exactly one of the two appears.
    if (problems > 0)
        report.push_back("problems: " + std::to_string(problems));
    for (const std::string& line : report)
        std::cout << line << "\n";
    // A report that cannot be written is no clean bill of health.
    if (!std::cout.flush())
        return Fail("cannot write the report to standard output");
    return problems == 0 ? ExitOk : ExitProblem;
}

// The command line parsed and the command run over the file system `fs`.
int Run(int argc, char** argv, IFileSystem& fs) {
    const std::vector<std::string> formatNames = FormatNames();
    // The names joined as "a|b|c" for the usage lines of export and import.
    std::string formatChoice;
    for (const std::string& name : formatNames)
        formatChoice += (formatChoice.empty() ? "" : "|") + name;
    auto formatter = std::make_shared<HelpFormatter>();
    formatter->usage = {
        {"moriso-doc", "moriso-doc COMMAND [OPTIONS] ARGUMENT | --version | --help"},
        {"export",
         "moriso-doc export [--format " + formatChoice + "] [-o FILE] [--force] [--strict] BASE"},
        {"import",
         "moriso-doc import [--format " + formatChoice + "] [-o BASE] [--force] [--strict] FILE"},
        {"check", "moriso-doc check BASE"},
        {"find", "moriso-doc find [--kana] [--json] PATTERN BASE"},
    };
    CLI::App app("", "moriso-doc");
    // Set before the subcommands are added, because CLI11 hands the formatter on to a subcommand
    // when it is created.
    app.formatter(formatter);
    app.footer(MainFooter());
    // Exactly one command has to be given; without one parse throws, and usageError answers. The
    // dispatch at the end relies on this.
    app.require_subcommand(1);
    // MORISO_VERSION has to be a string literal, as it is joined to the text before it at compile
    // time.
    app.set_version_flag("--version", "moriso-doc " MORISO_VERSION,
                         "print moriso-doc's version and exit");
    // In CLI11 a validator returns the error message, and an empty string means that the value is
    // accepted.
    const auto nonEmpty = CLI::Validator(
        [](std::string& value) { return value.empty() ? std::string("must not be empty") : ""; },
        "", "NONEMPTY");
    const auto addFormat = [&](CLI::App* command, std::string& format) {
        command
            ->add_option("--format", format,
                         Listed(formatNames) + " (by default, as FILE's extension says)")
            ->check(CLI::IsMember(formatNames));
    };
    const std::string titles = Listed(FormatTitles());

    // CLI11 keeps references to these fields and fills them during app.parse, so the struct has to
    // live until the command has run. The same goes for importCall, checkBase and findCall.
    ExportCall exportCall;
    CLI::App* exportCommand = app.add_subcommand("export", "write a document as " + titles);
    exportCommand->footer(ExportFooter());
    addFormat(exportCommand, exportCall.format);
    exportCommand->add_option("-o,--output", exportCall.output,
                              "the file to write; - for standard output");
    exportCommand->add_flag("--force", exportCall.force, "replace an existing FILE");
    exportCommand->add_flag("--strict", exportCall.strict,
                            "write nothing when the format cannot hold every byte");
    exportCommand->add_option("BASE", exportCall.base, "the document set")
        ->required()
        ->check(nonEmpty);

    ImportCall importCall;
    CLI::App* importCommand = app.add_subcommand("import", "make a document from " + titles);
    importCommand->footer(ImportFooter());
    addFormat(importCommand, importCall.format);
    importCommand
        ->add_option("-o,--output", importCall.base,
                     "the document set to write; FILE without its extension by default")
        ->check(nonEmpty);
    importCommand->add_flag("--force", importCall.force, "replace an existing set");
    importCommand->add_flag("--strict", importCall.strict,
                            "write nothing when any text has to change");
    importCommand->add_option("FILE", importCall.file, "the file to read; - for standard input")
        ->required()
        ->check(nonEmpty);

    std::string checkBase;
    CLI::App* checkCommand = app.add_subcommand("check", "report what is wrong with a set");
    checkCommand->footer(CheckFooter);
    checkCommand->add_option("BASE", checkBase, "the document set")->required()->check(nonEmpty);

    FindCall findCall;
    CLI::App* findCommand = app.add_subcommand("find", "print the note lines that hold a text");
    findCommand->footer(FindFooter);
    findCommand->add_flag("--kana", findCall.kana, "hiragana and katakana are equal");
    findCommand->add_flag("--json", findCall.json, "print the matches as JSON");
    findCommand->add_option("PATTERN", findCall.pattern, "the text to find")
        ->required()
        ->check(nonEmpty);
    findCommand->add_option("BASE", findCall.base, "the document set")->required()->check(nonEmpty);

    // Names the command that parsing had reached, if any, so that the usage line and the suggested
    // --help are that command's and not the general ones.
    const auto usageError = [&](const std::string& message) {
        const CLI::App* command = &app;
        for (const CLI::App* sub : {exportCommand, importCommand, checkCommand, findCommand})
            if (sub->parsed())
                command = sub;
        std::cerr << "moriso-doc: " << message << "\n"
                  << formatter->make_usage(command, "") << "Run \"moriso-doc "
                  << (command == &app ? std::string() : command->get_name() + " ")
                  << "--help\" for more.\n";
        return ExitUsage;
    };
    // CallForHelp and CallForVersion derive from ParseError, so they have to be caught before it;
    // otherwise asking for help would be reported as a wrong call.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        std::cout << e.what() << "\n";
        return ExitOk;
    } catch (const CLI::ParseError& e) {
        return usageError(e.what());
    }
    // Checked here because it involves two arguments, which a validator on one of them cannot see.
    // DefaultBase would otherwise make a set named "-".
    if (importCommand->parsed() && importCall.file == "-" && importCall.base.empty())
        return usageError("reading standard input needs -o BASE");
    // The format --format names, else the one the file's extension names; null
    // with the reason in `why` when there is none.
    const auto formatFor = [](const std::string& chosen, const std::string& file,
                              const char* standardStream, std::string& why) -> const Format* {
        // IsMember has already refused names that are not in the list, so `chosen` is the name of
        // a format.
        if (!chosen.empty())
            return FormatNamed(chosen);
        // "-" has no extension to go by, so the format stays null and `why` asks for --format,
        // naming the stream concerned.
        const Format* format = file == "-" ? nullptr : FormatOfFile(file);
        if (!format)
            why = file == "-" ? std::string("--format is needed for ") + standardStream
                              : "--format is needed: the name " + file + " ends in none of " +
                                    Listed(AllExtensions());
        return format;
    };
    std::string why;
    if (exportCommand->parsed()) {
        const Format* format =
            formatFor(exportCall.format, exportCall.output, "standard output", why);
        return format ? Export(exportCall, *format, fs) : usageError(why);
    }
    if (importCommand->parsed()) {
        const Format* format = formatFor(importCall.format, importCall.file, "standard input", why);
        return format ? Import(importCall, *format, fs) : usageError(why);
    }
    if (findCommand->parsed())
        return RunFind(findCall, fs, std::cout, std::cerr);
    // parse has made sure that one command was given, and the other three have returned by now, so
    // this is check.
    return Check(checkBase, fs);
}

} // namespace

// No exception leaves the program: whatever a command did not catch is reported
// with its message.
int main(int argc, char** argv) {
    // Reached for failures outside what the commands handle themselves, for instance while the
    // command line is set up. The messages go through stdio without building a std::string, which
    // could throw again when memory is short. All three handlers end in exit status 1.
    try {
        return Run(argc, argv, SystemFileSystem());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "moriso-doc: %s\n", msg::OutOfMemory);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "moriso-doc: %s\n", e.what());
    } catch (...) {
        std::fputs("moriso-doc: unexpected failure\n", stderr);
    }
    return ExitProblem;
}
