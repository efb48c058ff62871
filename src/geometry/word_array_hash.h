#pragma once
// A hash of a fixed run of 32-bit words (FNV-1a over the words): vertices and positions compared by their bits.
#include <array>
#include <cstddef>
#include <cstdint>

template <std::size_t Count>
struct WordArrayHash {
    std::size_t operator()(const std::array<std::uint32_t, Count>& words) const {
        std::size_t hash = 14695981039346656037ull;
        for (const std::uint32_t word : words) {
            hash = (hash ^ word) * 1099511628211ull;
        }
        return hash;
    }
};
