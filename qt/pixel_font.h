#pragma once
// The stored layouts give each font as a family name and a character height in
// pixels.

#include <QFont>
#include <QString>

namespace moriso {

// The layouts name the fonts of the desktop they were made on ("ＭＳ 明朝",
// "System"). A font of that name is used where one is installed; elsewhere the
// first font the application maps the name to (Application), named directly:
// a request for the missing name would make Qt look for it, and for its
// fallbacks on every script of the text, before it tried the substitute. Each
// name is looked up once; any thread may ask.
QString InstalledFamily(const char* family);

inline QFont PixelFont(const char* family, int pixels) {
    QFont font(InstalledFamily(family));
    font.setPixelSize(pixels);
    return font;
}

} // namespace moriso
