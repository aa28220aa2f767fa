#pragma once
// FNV-1a, 64 bits: cheap enough to take over a whole document set at every open
// and save. Hashing in parts, each part's result the next one's seed, gives the
// hash of the whole.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace moriso {

inline constexpr std::uint64_t Hash64Seed = 14695981039346656037ULL;
inline constexpr std::uint64_t Hash64Prime = 1099511628211ULL;

inline std::uint64_t Hash64(const char* data, std::size_t size, std::uint64_t seed = Hash64Seed) {
    std::uint64_t h = seed;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= Hash64Prime;
    }
    return h;
}

// Hash64 of each of three buffers, the same values as one at a time, in about
// the time the longest takes alone: each byte's multiplication waits for the one
// before it in its own buffer only, so the buffers' multiplications run side by
// side.
inline std::array<std::uint64_t, 3> Hash64Each(const std::array<std::string_view, 3>& data) {
    std::array<std::uint64_t, 3> h{Hash64Seed, Hash64Seed, Hash64Seed};
    // The lanes by length: all three side by side up to the shortest's end, the
    // other two up to the middle one's, the longest alone to its own.
    std::array<std::size_t, 3> lane{0, 1, 2};
    std::sort(lane.begin(), lane.end(),
              [&](std::size_t a, std::size_t b) { return data[a].size() < data[b].size(); });
    const auto at = [&](std::size_t l, std::size_t i) {
        return static_cast<unsigned char>(data[l][i]);
    };
    std::size_t i = 0;
    for (const std::size_t end = data[lane[0]].size(); i < end; ++i) {
        h[0] = (h[0] ^ at(0, i)) * Hash64Prime;
        h[1] = (h[1] ^ at(1, i)) * Hash64Prime;
        h[2] = (h[2] ^ at(2, i)) * Hash64Prime;
    }
    const std::size_t a = lane[1], b = lane[2];
    std::uint64_t ha = h[a], hb = h[b];
    for (const std::size_t end = data[a].size(); i < end; ++i) {
        ha = (ha ^ at(a, i)) * Hash64Prime;
        hb = (hb ^ at(b, i)) * Hash64Prime;
    }
    h[a] = ha;
    h[b] = Hash64(data[b].data() + i, data[b].size() - i, hb);
    return h;
}

} // namespace moriso
