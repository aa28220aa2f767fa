#pragma once
// What the benchmarks share: TMain over in-memory parts, a clock, medians, and a
// reference figure for this machine's memory caches.

#include "app/memory_window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace moriso::bench {

// TMain over in-memory parts, started as the window starts it.
struct Rig : MemoryWindow {
    Rig() : MemoryWindow(SystemFileSystem()) {}
    // Top-level headings with empty notes until the outline holds `count`.
    void GrowTo(std::int32_t count) {
        while (main.Doc().olTree.ItemCount() < count)
            main.Doc().AttachNewRange(static_cast<std::int16_t>(main.Doc().olTree.Add(0, "h")));
    }
};

inline constexpr int FileLines = 15564;

// Writes the file `name` in the temporary directory: FileLines lines of 255
// bytes (a five-digit number and 125 double-byte characters) with CR LF,
// 3,999,948 bytes, as many lines as one note can store. Returns its path.
inline std::string WriteShiftJisFile(const char* name) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::string kana;
    for (int i = 0; i < 125; ++i)
        kana += "\x82\xa0";
    std::string bytes;
    char number[8];
    for (int i = 0; i < FileLines; ++i) {
        std::snprintf(number, sizeof number, "%05d", i);
        bytes += number;
        bytes += kana;
        bytes += "\r\n";
    }
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

using Clock = std::chrono::steady_clock;

template <class F> double Micros(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

inline void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "benchmark set-up failed: %s\n", what);
        std::exit(1);
    }
}

inline void Report(const char* name, double big, double small, double target) {
    std::printf("%-30s %12.3f us vs %12.3f us\n", name, big, small);
    std::printf("ratio %s: %.2f (target <= %g)\n", name, big / small, target);
}

// One pass over `count` heap objects the size of a heading, each pointing at a
// small record of its own, as every walk over the headings makes: the time per
// pass in microseconds.
inline double HeapWalk(int count) {
    struct Node {
        char body[112];
        const int* data;
    };
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<int>> records;
    for (int i = 0; i < count; ++i) {
        records.push_back(std::make_unique<int>(i));
        nodes.push_back(std::make_unique<Node>());
        nodes.back()->data = records.back().get();
    }
    std::vector<double> times;
    long long sum = 0;
    for (int r = 0; r < 31; ++r)
        times.push_back(Micros([&] {
            for (const auto& node : nodes)
                sum += *node->data;
        }));
    Check(sum >= 0, "walked");
    return Median(times);
}

// The ratio a linear pass over the headings shows on this machine between the
// two sizes: beyond 10 when the larger outline no longer fits the caches.
inline void ReportMachine(int big, int small) {
    const double walkBig = HeapWalk(big);
    const double walkSmall = HeapWalk(small);
    std::printf("reference: one pass over %d/%d heap objects on this machine: %.2f\n", big, small,
                walkBig / walkSmall);
}

} // namespace moriso::bench
