// The widget-side conversion is table-driven for speed; it must read and write
// exactly what the code page 932 converter reads and writes.

#include "platform/cp932.h"
#include "qt/sjis_text.h"

#include <gtest/gtest.h>

#include <random>

namespace moriso {
namespace {

QString viaConverter(const std::string& sjis) {
    return QString::fromStdString(cp932::ToUtf8(sjis));
}

std::string viaConverter(const QString& text) {
    return cp932::FromUtf8(text.toStdString());
}

TEST(SjisText, ReadsEveryByteAndEveryPairAsTheConverterDoes) {
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        ASSERT_EQ(FromSjis(one), viaConverter(one)) << "byte " << b;
        for (int t = 0; t < 256; ++t) {
            const std::string two{static_cast<char>(b), static_cast<char>(t)};
            ASSERT_EQ(FromSjis(two), viaConverter(two)) << "bytes " << b << " " << t;
        }
    }
    // Runs of lead bytes, broken pairs and a lead byte at the very end.
    std::mt19937 random(932);
    for (int i = 0; i < 200; ++i) {
        std::string bytes;
        for (int n = 0; n < 40; ++n)
            bytes += static_cast<char>(random() % 3 == 0 ? 0x81 + random() % 0x1F : random() % 256);
        ASSERT_EQ(FromSjis(bytes), viaConverter(bytes));
    }
}

TEST(SjisText, WritesEveryCharacterAsTheConverterDoes) {
    // Except NUL and Ctrl+Z, which the converter keeps and a document cannot
    // hold: they are written as "?".
    for (int c = 0; c < 0x10000; ++c) {
        const QString one(QChar(static_cast<char16_t>(c)));
        const std::string expected = c == 0 || c == 0x1A ? "?" : viaConverter(one);
        ASSERT_EQ(ToSjis(one), expected) << "U+" << std::hex << c;
    }
    // A character outside the plane, one code page 932 lacks and a lone
    // surrogate are each one "?".
    const QString mixed = QString::fromUtf8("a日本😀\x1a©ｱ") + QChar(0xDC00) + QStringLiteral("\n");
    EXPECT_EQ(ToSjis(mixed), "a\x93\xFA\x96\x7B???\xB1?\n");
}

} // namespace
} // namespace moriso
