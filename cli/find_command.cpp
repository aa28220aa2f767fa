#include "cli/find_command.h"

#include "document/find.h"
#include "files/document_io.h"
#include "files/file_names.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/sjis.h"

#include <nlohmann/json.hpp>

#include <new>
#include <ostream>
#include <vector>

namespace moriso::doc {

namespace {

// Characters of UTF-8 `text` (every byte that does not continue a character).
std::size_t Characters(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::vector<std::string> PathOf(TOutlineNode& heading) {
    std::vector<std::string> path;
    for (const TOutlineNode* node = &heading; node; node = node->Parent())
        path.insert(path.begin(), cp932::ToUtf8(node->Text()));
    return path;
}

} // namespace

int RunFind(const FindCall& call, IFileSystem& fs, std::ostream& out, std::ostream& err) {
    Document doc;
    try {
        ReadDocument(fs, BaseFromArgument(call.base), doc);
    } catch (const std::bad_alloc&) {
        err << "moriso-doc: " << msg::OutOfMemory << "\n";
        return FindError;
    } catch (const std::exception& e) {
        err << "moriso-doc: " << e.what() << "\n";
        return FindError;
    }
    const std::string pattern = sjis::Storable(cp932::FromUtf8(call.pattern));
    DocumentSearch search;
    const std::vector<FindMatch>& matches = search.Run(doc, pattern, call.kana);

    nlohmann::json list = nlohmann::json::array();
    std::size_t i = 0;
    while (i < matches.size()) {
        // The matches of one line go together, as grep shows a line once.
        const FindMatch& first = matches[i];
        const std::string_view line = search.Line(doc, first);
        TOutlineNode& heading = doc.olTree.Items(first.item);
        const std::vector<std::string> path = PathOf(heading);
        const std::string text = cp932::ToUtf8(line);
        const int lineNumber = first.line == FindMatch::CaptionLine ? 0 : first.line + 1;
        nlohmann::json spans = nlohmann::json::array();
        for (; i < matches.size() && matches[i].item == first.item &&
               matches[i].line == first.line;
             ++i) {
            const fold::Span span = search.Where(doc, matches[i]);
            const std::string before = cp932::ToUtf8(line.substr(0, span.start));
            const std::string found = cp932::ToUtf8(line.substr(span.start, span.length));
            spans.push_back(
                {{"column", Characters(before)}, {"length", Characters(found)}, {"text", found}});
        }
        if (call.json) {
            list.push_back({{"heading", first.item},
                            {"path", path},
                            {"line", lineNumber},
                            {"text", text},
                            {"matches", spans}});
            continue;
        }
        out << first.item << ':';
        for (std::size_t p = 0; p < path.size(); ++p)
            out << (p ? " > " : "") << path[p];
        out << ':' << lineNumber << ':' << text << '\n';
    }
    if (call.json)
        out << list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out.flush();
    return matches.empty() ? FindNothing : FindMatched;
}

} // namespace moriso::doc
