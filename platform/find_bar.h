#pragma once
// The find bar of the main window and its results list, as the program's logic
// sees them. The bar is not modal: the note stays editable while it shows.

#include <string>

namespace moriso {

class IFindBar {
public:
    virtual ~IFindBar() = default;
    // Shows the bar. With `focus`, the keyboard focus goes to its field with the
    // field's text selected, so that typing replaces it.
    virtual void Show(bool focus) = 0;
    // Hides the bar and its results list.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Whether the field or the results list has the keyboard focus.
    virtual bool HasFocus() const = 0;
    // Gives the focus back to the part of the bar that had it last (the field,
    // unless the user was stepping through the list).
    virtual void KeepFocus() = 0;

    // The field's text as code page 932 bytes, converted as typed text is.
    virtual std::string Pattern() const = 0;
    // The option that makes hiragana and katakana equal.
    virtual bool Kana() const = 0;

    // "current / total"; current 0 when no match is the current one; total 0
    // shows that nothing matches.
    virtual void ShowCount(int current, int total) = 0;

    // The results list. ShowResults tells it how many rows it has and which one
    // is current (0-based, -1 for none); the list asks TMain::FindRowAt for the
    // rows it draws.
    virtual void SetResultsVisible(bool visible) = 0;
    virtual bool ResultsVisible() const = 0;
    virtual void ShowResults(int rows, int current) = 0;
};

} // namespace moriso
