#pragma once
// The main window's stored layout: sizes, fonts, the tool bar and the menu bar.
// A front end builds its widgets from these tables; app/bindings.h names the
// handler each of them reaches.

#include <array>
#include <cstdint>

namespace moriso::layout {

inline constexpr int WindowWidth = 762; // outer size, frame included
inline constexpr int WindowHeight = 340;

inline constexpr int SpeedHeight = 31;   // pnSpeed: raised outer bevel, 2 px
inline constexpr int OutlineWidth = 201; // pnOutline: raised outer + lowered inner bevel
inline constexpr int PanelFrame = 4;     // both bevels of pnOutline and pnMemo
inline constexpr int TreeItemHeight = 14;

inline constexpr const char* WindowFontFamily = "System"; // window, tool bar, memEdit
inline constexpr int WindowFontPixels = 13;
inline constexpr const char* NoteFontFamily = "ＭＳ 明朝"; // olTree and moNote
inline constexpr int TreeFontPixels = 12;
inline constexpr int NoteFontPixels = 13;

inline constexpr int HintPauseMs = 500;
inline constexpr std::uint32_t HintColorBgr = 0x00FFFF00; // 0x00BBGGRR: cyan

struct PathFieldGeometry {
    int left, top, width, height;
    const char* hint;
};
inline constexpr PathFieldGeometry PathField{312, 6, 369, 20, "ディレクトリ表示"};

struct ToolButton {
    const char* name;
    int left;
    int width;
    const char* hint;
};
inline constexpr int ToolButtonTop = 3;
inline constexpr int ToolButtonHeight = 25;

inline constexpr std::array<ToolButton, 12> ToolBar{{
    {"spNew", 8, 25, "新規作成"},
    {"spOpen", 32, 25, "ロード"},
    {"spSave", 56, 25, "セーブ"},
    {"spInsNode", 96, 25, "上に挿入"},
    {"spAddNode", 120, 27, "末尾に追加"},
    {"spCut", 161, 24, "切り取り"},
    {"spCopy", 184, 25, "コピー"},
    {"spPaste", 208, 25, "貼り付け"},
    {"spSplit", 232, 25, "カーソル位置で分割"},
    {"spLevelDown", 272, 25, "レベルを右へ"},
    {"spHelp", 697, 24, "ヘルプ"},
    {"spExit", 720, 25, "終了"},
}};

struct MenuItem {
    const char* name;
    const char* caption;  // "&" marks the access key; "-" is a separator
    const char* shortcut; // in QKeySequence's portable text form; "" for none
};
struct Menu {
    const char* name;
    const char* caption;
    int first; // index of its first item in MenuItems
    int count;
};

inline constexpr std::array<MenuItem, 25> MenuItems{{
    {"mnNew", "新規作成(&N)", "Ctrl+N"},
    {"mnOpen", "開く(&O)", "Ctrl+O"},
    {"mnSave", "上書き保存(&S)", "Ctrl+S"},
    {"mnSaveAs", "名前を付けて保存(&A)...", ""},
    {"mnKei1", "-", ""},
    {"mnAdd", "テキストの追加(&T)", "Ctrl+A"},
    {"mnKei2", "-", ""},
    {"mnExit", "終了(&X)", ""},
    {"mnInsNode", "上に挿入(&I)", ""},
    {"mnAddNode", "末尾に追加(&A)", ""},
    {"mnDel", "削除(&D)", "Ctrl+Del"},
    {"mnKey3", "-", ""},
    {"mnCut", "切り取り(&T)", "Ctrl+X"},
    {"mnCopy", "コピー(&C)", "Ctrl+C"},
    {"mnPaste", "貼り付け(&P)", "Ctrl+V"},
    {"mnKey4", "-", ""},
    {"mnSplit", "分割(&S)", ""},
    {"mnKey5", "-", ""},
    {"mnFind", "検索(&F)", "Ctrl+F"},
    {"mnFindNext", "次を検索(&N)", "F3"},
    {"mnFindPrev", "前を検索", "Shift+F3"},
    {"mnLevelDown", "レベルを右へ(&R)", ""},
    // The pane splitter for the keyboard: the arrow keys move the pane edge.
    {"mnPaneEdge", "区切りの移動(&M)", ""},
    {"KH1", "ヘルプ(&H)", ""},
    {"K1", "バージョン情報", ""},
}};

inline constexpr std::array<Menu, 4> Menus{{
    {"mmFile", "ファイル(&F)", 0, 8},
    {"mmEdit", "編集(&E)", 8, 13},
    {"mmShow", "表示(&V)", 21, 2},
    {"mmHelp", "ヘルプ(&H)", 23, 2},
}};

} // namespace moriso::layout
