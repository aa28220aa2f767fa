#pragma once
// The About box: its stored layout, and TAboutBox, the box's own logic. A front
// end builds the box's widgets from the tables below, scaled by Scaled(), and
// binds the OK button to TAboutBox::OKButtonClick.

#include "app/event_binding.h"
#include "app/main.h"
#include "platform/interfaces.h"

#include <array>

namespace moriso {

class TAboutBox {
public:
    explicit TAboutBox(IForm& form) : form_(form) {}
    // The OK button, and Enter while the box is active: hides the box.
    void OKButtonClick();

private:
    IForm& form_;
};

namespace bindings {

// The About box's entries of the binding table: the command that shows it and
// its OK button.
inline constexpr std::array<Binding, 2> AboutBoxBindings{{
    {"K1", Event::Click, &TMain::K1Click},
    {AboutOk, Event::Click, &TAboutBox::OKButtonClick},
}};

} // namespace bindings

namespace about {

inline constexpr const char* Caption = "バージョン情報";

// The layout is stored for this text height of the box's font (96 pixels per
// inch); where the font's text height differs, every position and size is scaled
// in proportion. Fonts are not scaled: their height is what is measured.
inline constexpr int DesignTextHeight = 18;
// `designPixels` for a font whose text height is `textHeight`, rounded to nearest.
constexpr int Scaled(int designPixels, int textHeight) {
    const long product = static_cast<long>(designPixels) * textHeight;
    const long half = DesignTextHeight / 2;
    return static_cast<int>(product >= 0 ? (product + half) / DesignTextHeight
                                         : -((-product + half) / DesignTextHeight));
}

struct Rect {
    int left, top, width, height;
};

inline constexpr int ClientWidth = 307;
inline constexpr int ClientHeight = 190;
inline constexpr const char* FontFamily = "System";
inline constexpr int FontPixels = 13;

inline constexpr Rect Panel1{11, 11, 286, 142}; // lowered outer, raised inner bevel, 1 px each
inline constexpr int Panel1Bevel = 1;
inline constexpr Rect ProgramIcon{11, 11, 32, 32}; // in Panel1
inline constexpr Rect OKButton{106, 158, 95, 27};
inline constexpr const char* OKCaption = "OK";
inline constexpr int OKGlyphLeft = 2; // the check mark's distance from the button's left edge

// The band of Panel1 that the credits fill.
inline constexpr Rect Credits{11, 63, 260, 45};
inline constexpr int CreditsFontPixels = 10;

struct Label {
    const char* name;
    int left, top; // in Panel1; labels size themselves to their text
    const char* text;
    bool red;
    int fontPixels;
    bool alignRight; // `left` is then the label's right edge
};

// In declaration order, as the box's fields are. The credits take three rows of
// the band: what the program is, the copyright, the licence.
inline constexpr std::array<Label, 6> Labels{{
    {"ProductName", 90, 14, "【Moriso倶楽部】", true, FontPixels, false},
    {"CreditsWhat", 11, 63, "見出しとノートのアウトライン・ノート帳", false, CreditsFontPixels, false},
    {"Label1", 72, 40, "アプリケーション Ver.2.0", true, FontPixels, false},
    {"CreditsAuthors", 271, 78, "The Moriso developers", false, CreditsFontPixels, true},
    {"Label3", 11, 78, "Copyright (c) 2026", false, CreditsFontPixels, false},
    {"CreditsLicence", 11, 93, "MIT ライセンスのもとで配布しています。", false, CreditsFontPixels,
     false},
}};

} // namespace about

} // namespace moriso
