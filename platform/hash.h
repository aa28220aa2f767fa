#pragma once
// FNV-1a, 64 bits: cheap enough to take over a whole document set at every open
// and save. Hashing in parts, each part's result the next one's seed, gives the
// hash of the whole.

#include <cstddef>
#include <cstdint>

namespace moriso {

inline constexpr std::uint64_t Hash64Seed = 14695981039346656037ULL;

inline std::uint64_t Hash64(const char* data, std::size_t size, std::uint64_t seed = Hash64Seed) {
    std::uint64_t h = seed;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ULL;
    }
    return h;
}

} // namespace moriso
