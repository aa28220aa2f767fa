#pragma once
// What the outline file holds of a caption.

#include <string>
#include <string_view>

namespace moriso {

// The bytes TOutline::SaveToBytes writes for `caption`: the caption without its
// leading TABs and without CR and Ctrl+Z bytes, so that the reader takes it back
// as the caption of one heading at the heading's own level. Every other caption
// is written unchanged.
std::string OutlineFileCaption(std::string_view caption);

} // namespace moriso
