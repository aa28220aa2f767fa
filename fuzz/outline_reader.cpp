// The outline file's reader on any bytes: it either reads them or fails with one
// of its own messages, and what it read writes out and reads back the same.

#include "platform/errors.h"
#include "document/outline.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace moriso;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TOutline outline;
    try {
        outline.LoadFromBytes(bytes);
    } catch (const Exception& e) {
        if (e.Message() == msg::LineTooLong || e.Message() == msg::FileReadError)
            return 0;
        std::fprintf(stderr, "unexpected message: %s\n", e.what());
        std::abort();
    }
    const std::string written = outline.SaveToBytes();
    TOutline back;
    try {
        back.LoadFromBytes(written);
    } catch (const Exception& e) {
        // A heading line close to the block size can outgrow the block once it
        // is written with CR LF; nothing else may fail.
        if (e.Message() != msg::LineTooLong) {
            std::fprintf(stderr, "written outline does not read back: %s\n", e.what());
            std::abort();
        }
        return 0;
    }
    if (back.ItemCount() != outline.ItemCount() || back.SaveToBytes() != written) {
        std::fprintf(stderr, "written outline reads back differently\n");
        std::abort();
    }
    return 0;
}
