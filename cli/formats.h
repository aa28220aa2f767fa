#pragma once
// moriso-doc's exchange formats, each behind one interface and each in a file of
// its own. A writer takes the document's bytes and gives UTF-8 text, noticing
// what the format cannot hold; a reader gives what it found for ImportHeadings
// to convert, and raises ImportError for input that is not of its format.
// formats.cpp lists every format once; the command line, its help and its
// messages are built from that list, so a new format is its own file and its
// line there.

#include "cli/doc_headings.h"
#include "cli/import_text.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace moriso::doc {

class Format {
public:
    virtual ~Format() = default;

    // What --format takes: lower case, no spaces.
    virtual std::string_view Name() const = 0;
    // What people call it ("JSON"), for the commands' one-line descriptions.
    virtual std::string_view Title() const = 0;
    // The extensions of its files, with the dot and in lower case, the usual one
    // first. No two formats share one.
    virtual std::span<const std::string_view> Extensions() const = 0;
    // What export writes and what import reads, for the commands' help: lines of
    // at most 68 columns, which the help indents under the format's name.
    virtual std::string_view ExportHelp() const = 0;
    virtual std::string_view ImportHelp() const = 0;

    virtual std::string Write(const DocOutline& outline, std::vector<Notice>& notices) const = 0;
    virtual std::vector<SourceHeading> Read(std::string_view text) const = 0;
    // Whether Read gives back every document Write wrote, byte for byte.
    virtual bool CarriesEveryByte() const { return false; }
};

// Every format, in the order the help lists them.
std::span<const Format* const> Formats();

// The format whose Name is `name`, or null.
const Format* FormatNamed(std::string_view name);

// The format whose extension ends the last name part of `path` (in any letter
// case), or null.
const Format* FormatOfFile(std::string_view path);

// format.Write; for a format that does not carry every byte, the export is then
// read back as an import would read it, and the first heading that does not
// come back as it was is noticed, so that an export without notices is exact.
std::string WriteChecked(const Format& format, const DocOutline& outline,
                         std::vector<Notice>& notices);

} // namespace moriso::doc
