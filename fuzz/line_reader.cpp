// The line file's reader on any bytes: it either reads them or fails with one of
// its own messages, and what it read writes out and reads back the same.

#include "files/formats.h"
#include "platform/errors.h"
#include "platform/string_list.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace moriso;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TStringList lines;
    try {
        lines.LoadFromBytes(bytes);
    } catch (const Exception& e) {
        if (e.Message() == msg::LineTooLong || e.Message() == msg::ListIndex)
            return 0;
        std::fprintf(stderr, "unexpected message: %s\n", e.what());
        std::abort();
    }
    for (const std::string& line : lines.Lines()) {
        if (line.size() > 255 ||
            line.find_first_of(std::string("\r\n\x1A\0", 4)) != std::string::npos) {
            std::fprintf(stderr, "a line the writer cannot write back\n");
            std::abort();
        }
    }
    TStringList back;
    back.LoadFromBytes(LineFileBytes(lines));
    if (!(back == lines)) {
        std::fprintf(stderr, "written lines read back differently\n");
        std::abort();
    }
    return 0;
}
