#pragma once
// moriso-doc's exchange formats, each with its writer and its reader. Writers
// take the document's bytes and give UTF-8 text, noticing what the format cannot
// hold; readers give what they found for ImportHeadings to convert, and raise
// ImportError for input that is not of their format.

#include "cli/doc_headings.h"
#include "cli/import_text.h"

#include <string>
#include <string_view>
#include <vector>

namespace moriso::doc {

enum class Format { Json, Opml, Markdown };

// JSON: {"name": ..., "name_hex": ..., "headings": [{"level", "caption",
// "caption_hex", "note", "note_hex"}, ...]}, one heading a line. The hex fields
// hold the bytes and win over the texts on reading, so JSON carries every
// document exactly.
std::string WriteJson(const DocOutline& outline);
std::vector<SourceHeading> ReadJson(std::string_view text);

// OPML 2.0: one <outline> per heading, nested by level, the caption in "text"
// and the note's lines in "_note".
std::string WriteOpml(const DocOutline& outline, std::vector<Notice>& notices);
std::vector<SourceHeading> ReadOpml(std::string_view text);

// CommonMark: each heading an ATX heading (levels 7 and deeper a level-6 heading
// after a "<!-- level N -->" line), its note's further lines below it, escaped so
// that they read back as lines of text.
std::string WriteMarkdown(const DocOutline& outline, std::vector<Notice>& notices);
std::vector<SourceHeading> ReadMarkdown(std::string_view text);

// The writer and the reader of `format`. Write reads OPML and Markdown back and
// notices the first heading that does not come back as it was, so that a
// notice-free export is exact.
std::string Write(Format format, const DocOutline& outline, std::vector<Notice>& notices);
std::vector<SourceHeading> Read(Format format, std::string_view text);

} // namespace moriso::doc
