/*
 * A linear congruential generator over one shared state; after a reset the first value is 41.
 */
#include "core/pseudo_random.h"

#include <cstdint>

namespace {
std::uint32_t pseudoRandomState = 1;
}  // namespace

int nextPseudoRandom() {
    pseudoRandomState = pseudoRandomState * 214013u + 2531011u;
    return static_cast<int>((pseudoRandomState >> 16) & 0x7FFFu);
}

void resetPseudoRandom() { pseudoRandomState = 1; }
