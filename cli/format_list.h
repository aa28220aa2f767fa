// The formats of moriso-doc, in the order its help lists them: one line a
// format, naming the function that the format's own file defines. Included by
// cli/formats.cpp with MORISO_FORMAT defined; not a header of its own.
MORISO_FORMAT(JsonFormat)
MORISO_FORMAT(OpmlFormat)
MORISO_FORMAT(MarkdownFormat)
