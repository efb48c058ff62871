// Test entry point for suites without windows: the test environment, then every test.
#include "support/test_environment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    applyTestEnvironment();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
