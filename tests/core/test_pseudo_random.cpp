#include "core/pseudo_random.h"

#include <gtest/gtest.h>

namespace {
// The sequence from the initial state is fixed; these are its first values.
TEST(PseudoRandom, SequenceFromTheInitialStateIsFixed) {
    resetPseudoRandom();
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected) {
        EXPECT_EQ(nextPseudoRandom(), value);
    }
    resetPseudoRandom();
    EXPECT_EQ(nextPseudoRandom(), 41);
}
}  // namespace
