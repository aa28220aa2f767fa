#pragma once
// The outline file's writer and what it holds of a caption.

#include "document/outline.h"

#include <functional>
#include <string>
#include <string_view>

namespace moriso {

// The bytes TOutline::SaveToBytes writes for `caption`: the caption without its
// leading TABs and without CR and Ctrl+Z bytes, so that the reader takes it back
// as the caption of one heading at the heading's own level. Every other caption
// is written unchanged.
std::string OutlineFileCaption(std::string_view caption);
// Whether the outline file must alter `caption` to hold it: a leading TAB, a CR
// or a Ctrl+Z. The reader gives such a caption back from its note's first line.
bool OutlineFileAltersCaption(std::string_view caption);

// The outline file's bytes for `outline`: one line per heading in heading order,
// TABs for the depth below the top level, the caption as OutlineFileCaption has
// it, CR LF. `visit`, when given, sees each heading right after its line.
// TOutline::SaveToBytes is this without a visitor. Heading `renamed`, when
// given, is written with `caption` in place of its own.
std::string OutlineFileBytes(TOutline& outline,
                             const std::function<void(const TOutlineNode&)>& visit = {},
                             const TOutlineNode* renamed = nullptr, std::string_view caption = {});

} // namespace moriso
