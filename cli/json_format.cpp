// JSON through nlohmann's library. The layout puts one heading on a line, so
// that a script can also read the export line by line.

#include "cli/formats.h"

#include "platform/cp932.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace moriso::doc {

namespace {

using Json = nlohmann::ordered_json;

std::string Dump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string Place(std::size_t heading) {
    return "heading " + std::to_string(heading) + ": ";
}

// The text of `field` in heading `object`, from its hex form when there is one.
bool TakeText(const Json& object, const char* field, std::size_t number, SourceText& out) {
    const std::string hexField = std::string(field) + "_hex";
    if (const auto hex = object.find(hexField); hex != object.end()) {
        if (!hex->is_string() || !FromHex(hex->get_ref<const std::string&>(), out.text))
            throw ImportError(Place(number) + "\"" + hexField + "\" is not a string of hex digits");
        out.bytes = true;
        return true;
    }
    if (const auto text = object.find(field); text != object.end()) {
        if (!text->is_string())
            throw ImportError(Place(number) + "\"" + field + "\" is not a string");
        out.text = text->get<std::string>();
        return true;
    }
    return false;
}

void TakeNote(const Json& object, std::size_t number, std::vector<SourceText>& note) {
    const bool hex = object.contains("note_hex");
    const char* field = hex ? "note_hex" : "note";
    const auto lines = object.find(field);
    if (lines == object.end())
        return;
    if (!lines->is_array())
        throw ImportError(Place(number) + "\"" + field + "\" is not a list of lines");
    for (const Json& line : *lines) {
        SourceText text;
        if (!line.is_string() || (hex && !FromHex(line.get_ref<const std::string&>(), text.text)))
            throw ImportError(Place(number) + "a line of \"" + field + "\" is not " +
                              (hex ? "a string of hex digits" : "a string"));
        if (!hex)
            text.text = line.get<std::string>();
        text.bytes = hex;
        note.push_back(std::move(text));
    }
}

// The "level" of heading `wanted` (1-based) as the text writes it, for a
// number the parser could only hold as a floating-point value. The document has
// been parsed already, so this pass meets no error.
class LevelAsWritten {
public:
    using Number = Json::number_float_t;

    static std::string Find(std::string_view text, std::size_t wanted) {
        LevelAsWritten finder(wanted);
        Json::sax_parse(text.begin(), text.end(), &finder);
        return finder.found_;
    }

    bool null() { return Value(); }
    bool boolean(bool) { return Value(); }
    bool number_integer(Json::number_integer_t) { return Value(); }
    bool number_unsigned(Json::number_unsigned_t) { return Value(); }
    bool number_float(Number, const std::string& written) {
        if (levelNext_ && heading_ == wanted_)
            found_ = written;
        return Value();
    }
    bool string(std::string&) { return Value(); }
    bool binary(Json::binary_t&) { return Value(); }
    bool start_object(std::size_t) {
        // Each object directly in the top level's "headings" list is a heading.
        if (depth_ == 2 && inHeadings_)
            ++heading_;
        levelNext_ = false;
        ++depth_;
        return true;
    }
    bool key(std::string& name) {
        if (depth_ == 1)
            headingsNext_ = name == "headings";
        levelNext_ = depth_ == 3 && inHeadings_ && name == "level";
        return true;
    }
    bool end_object() { return End(); }
    bool start_array(std::size_t) {
        if (depth_ == 1) {
            // A repeated "headings" key: the parsed document keeps the last list.
            inHeadings_ = headingsNext_;
            if (inHeadings_)
                heading_ = 0;
        }
        levelNext_ = false;
        ++depth_;
        return true;
    }
    bool end_array() { return End(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

private:
    explicit LevelAsWritten(std::size_t wanted) : wanted_(wanted) {}

    bool Value() {
        levelNext_ = false;
        return true;
    }
    bool End() {
        --depth_;
        if (depth_ == 1)
            inHeadings_ = false;
        levelNext_ = false;
        return true;
    }

    std::size_t wanted_;
    std::size_t heading_ = 0;
    int depth_ = 0;
    bool headingsNext_ = false;
    bool inHeadings_ = false;
    bool levelNext_ = false;
    std::string found_;
};

// "-" and digits only: a whole number written without a fraction or exponent.
bool IsWholeNumberText(std::string_view text) {
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The level of heading `number` as an int. A whole number that does not fit one
// is refused here with the level as the text gives it; ImportHeadings checks
// the rest against the outline's levels.
int TakeLevel(const Json& object, std::string_view text, std::size_t number) {
    const auto level = object.find("level");
    if (level == object.end() || !level->is_number())
        throw ImportError(Place(number) + "\"level\" is missing or not a whole number");
    if (level->is_number_unsigned()) {
        const auto value = level->get<Json::number_unsigned_t>();
        if (value > static_cast<Json::number_unsigned_t>(std::numeric_limits<int>::max()))
            RefuseLevel(number, std::to_string(value));
        return static_cast<int>(value);
    }
    if (level->is_number_integer()) {
        const auto value = level->get<Json::number_integer_t>();
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            RefuseLevel(number, std::to_string(value));
        return static_cast<int>(value);
    }
    // Beyond 64 bits the parser holds even a whole number as floating point.
    const std::string written = LevelAsWritten::Find(text, number);
    if (!IsWholeNumberText(written))
        throw ImportError(Place(number) + "\"level\" is missing or not a whole number");
    RefuseLevel(number, written);
}

class JsonExchange final : public Format {
public:
    std::string_view Name() const override { return "json"; }
    std::string_view Title() const override { return "JSON"; }
    std::span<const std::string_view> Extensions() const override { return ExtensionList; }
    std::string_view ExportHelp() const override {
        return R"({"name": BASE, "name_hex": "...", "headings": [{"level": 1,
 "caption": "...", "caption_hex": "...", "note": ["..."],
 "note_hex": ["..."]}, ...]}, one heading a line. "name" is the base
path; texts are given as Unicode and as their raw Shift-JIS bytes in
lower-case hex ("name_hex": the base path's bytes), so JSON carries
every document exactly.)";
    }
    std::string_view ImportHelp() const override {
        return R"(the shape export writes; "caption_hex" and "note_hex", where present,
win over "caption" and "note". A heading without a caption takes its
note's first line.)";
    }
    std::string Write(const DocOutline& outline, std::vector<Notice>& notices) const override;
    std::vector<SourceHeading> Read(std::string_view text) const override;
    // The hex fields hold every byte.
    bool CarriesEveryByte() const override { return true; }

private:
    static constexpr std::string_view ExtensionList[] = {".json"};
};

std::string JsonExchange::Write(const DocOutline& outline, std::vector<Notice>&) const {
    std::string out = "{\"name\": " + Dump(ValidUtf8(outline.name)) +
                      ", \"name_hex\": " + Dump(Hex(outline.name)) + ", \"headings\": [";
    bool first = true;
    for (const DocHeading& heading : outline.headings) {
        Json note = Json::array();
        Json noteHex = Json::array();
        for (const std::string& line : heading.note) {
            note.push_back(cp932::ToUtf8(line));
            noteHex.push_back(Hex(line));
        }
        Json object = {{"level", heading.level},
                       {"caption", cp932::ToUtf8(heading.caption)},
                       {"caption_hex", Hex(heading.caption)},
                       {"note", std::move(note)},
                       {"note_hex", std::move(noteHex)}};
        out += first ? "\n  " : ",\n  ";
        out += Dump(object);
        first = false;
    }
    out += first ? "]}\n" : "\n]}\n";
    return out;
}

std::vector<SourceHeading> JsonExchange::Read(std::string_view text) const {
    Json document;
    try {
        document = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        // A syntax error, or a number too large for any type; the library's
        // message without its "[json.exception.parse_error.101] " tag.
        std::string what = e.what();
        if (const auto tag = what.find("] "); tag != std::string::npos)
            what.erase(0, tag + 2);
        throw ImportError("malformed JSON: " + what);
    }
    if (!document.is_object() || !document.contains("headings") || !document["headings"].is_array())
        throw ImportError("the JSON is not an export of moriso-doc: it needs an object with a "
                          "\"headings\" list");
    std::vector<SourceHeading> headings;
    std::size_t number = 0;
    for (const Json& object : document["headings"]) {
        ++number;
        if (!object.is_object())
            throw ImportError(Place(number) + "not an object");
        SourceHeading heading;
        heading.level = TakeLevel(object, text, number);
        TakeNote(object, number, heading.note);
        // A heading without a caption takes its note's first line, as the window
        // gives a heading its caption; " " for an empty note, as a new heading has.
        if (!TakeText(object, "caption", number, heading.caption)) {
            if (heading.note.empty())
                heading.caption = {" ", true};
            else
                heading.caption = heading.note.front();
        }
        headings.push_back(std::move(heading));
    }
    return headings;
}

} // namespace

const Format& JsonFormat() {
    static const JsonExchange format;
    return format;
}

} // namespace moriso::doc
