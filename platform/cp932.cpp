#include "platform/cp932.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace moriso::cp932 {

namespace {

// One iconv descriptor per direction and thread; conversions are short and frequent.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        // iconv_open's failure value is (iconv_t)-1.
        if (cd_ == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr)
            throw std::runtime_error(std::string("no converter from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; at an unconvertible or malformed sequence, appends
    // `replacement`, skips `skip(in)` bytes of input, hands those bytes to
    // `replaced` when it is given, and goes on.
    template <typename Skip>
    std::string Run(std::string_view in, std::string_view replacement, Skip skip,
                    const Replaced* replaced = nullptr) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        out.reserve(in.size() * 3 / 2 + 8);
        char buffer[4096];
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            if (rc != static_cast<std::size_t>(-1))
                continue;
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (an incomplete sequence at the end).
            out.append(replacement);
            const std::size_t n = std::min(inLeft, skip(std::string_view(inPtr, inLeft)));
            if (replaced && *replaced)
                (*replaced)(std::string_view(inPtr, n));
            inPtr += n;
            inLeft -= n;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t cd_;
};

std::size_t Utf8SequenceLength(std::string_view s) {
    const auto b = static_cast<unsigned char>(s[0]);
    std::size_t n = 1;
    if (b >= 0xF0 && b <= 0xF4)
        n = 4;
    else if (b >= 0xE0)
        n = 3;
    else if (b >= 0xC2 && b <= 0xDF)
        n = 2;
    else
        return 1;
    // Skip the whole character only when its continuation bytes are really there.
    for (std::size_t i = 1; i < n; ++i)
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return 1;
    return n;
}

} // namespace

std::string ToUtf8(std::string_view sjis) {
    thread_local Converter converter("UTF-8", "CP932");
    return converter.Run(sjis, "\xEF\xBF\xBD", [](std::string_view) { return std::size_t{1}; });
}

bool IsValidIn(std::string_view bytes, const char* encoding) {
    // Stops at the first sequence that is no character: most files of another
    // encoding fail within their first few bytes.
    iconv_t cd = iconv_open("UTF-8", encoding);
    if (cd == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr)
        throw std::runtime_error(std::string("no converter from ") + encoding);
    char buffer[4096];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    bool valid = true;
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) &&
            errno != E2BIG) {
            valid = false;
            break;
        }
    }
    iconv_close(cd);
    return valid;
}

std::string ToUtf8From(std::string_view bytes, const char* encoding) {
    Converter converter("UTF-8", encoding);
    return converter.Run(bytes, "\xEF\xBF\xBD", [](std::string_view) { return std::size_t{1}; });
}

std::string FromUtf8(std::string_view utf8) {
    return FromUtf8(utf8, Replaced());
}

std::string FromUtf8(std::string_view utf8, const Replaced& replaced) {
    thread_local Converter converter("CP932", "UTF-8");
    return converter.Run(utf8, "?", Utf8SequenceLength, &replaced);
}

} // namespace moriso::cp932
