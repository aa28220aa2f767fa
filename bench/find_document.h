#pragma once
// The largest document for find: 32767 headings nested up to five levels deep,
// every other one with a one-line note of mixed Japanese and Latin text (16368
// lines, about 3.9 MB), each caption its note's first line as the window keeps
// them. "会議" stands in every 97th line, "Moriso" in every 101st, in varied case.

#include "bench_rig.h"
#include "platform/cp932.h"
#include "platform/sjis.h"

#include <string>

namespace moriso::bench {

inline constexpr int FindHeadings = 32767;
inline constexpr int FindLines = 16368;

inline void BuildFindDocument(Document& doc) {
    doc.Clear();
    std::string outline;
    for (int i = 0; i < FindHeadings; ++i)
        outline += std::string(static_cast<std::size_t>(i % 5), '\t') + "x\r\n";
    doc.olTree.LoadFromBytes(outline);
    const std::string words[] = {
        cp932::FromUtf8("今日の予定と"), cp932::FromUtf8("買い物のメモ、"),
        cp932::FromUtf8("ｶﾀｶﾅの名前 "), cp932::FromUtf8("本文を書く。"),
        cp932::FromUtf8("ＡＢＣ株式会社 "), "note 123 ", cp932::FromUtf8("ひらがなの文 ")};
    const std::string meeting = cp932::FromUtf8("会議");
    const std::string names[] = {"Moriso ", "MORISO ", "moriso "};
    int lines = 0;
    for (int i = 1; i <= FindHeadings; ++i) {
        NoteRange range;
        range.Start = static_cast<std::int16_t>(doc.NoteStore->Count());
        range.Count = 0;
        std::string caption = " ";
        if (i % 2 == 0 && lines < FindLines) {
            std::string line = std::to_string(i) + " ";
            for (std::size_t w = static_cast<std::size_t>(i); line.size() < 240; ++w) {
                if (lines % 97 == 0 && line.size() > 100 && line.find(meeting) == std::string::npos)
                    line += meeting;
                if (lines % 101 == 0 && line.size() > 150 && line.find("oris") == std::string::npos &&
                    line.find("ORIS") == std::string::npos)
                    line += names[static_cast<std::size_t>(lines) % 3];
                line += words[w % 7];
            }
            line.resize(sjis::CutLength(line));
            doc.NoteStore->Add(line);
            caption = line;
            range.Count = 1;
            ++lines;
        }
        doc.olTree.Items(i).SetText(caption);
        doc.olTree.Items(i).SetData(range);
    }
    Check(doc.olTree.ItemCount() == FindHeadings && doc.NoteStore->Count() == FindLines,
          "document built");
}

} // namespace moriso::bench
