// Test entry point for suites that open windows: the test environment, then one private X server for the
// whole process.
#include "support/test_environment.h"
#include "support/xvfb_server.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    applyTestEnvironment();
    testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<XvfbServer> server;
    if (!testing::GTEST_FLAG(list_tests)) {
        server = std::make_unique<XvfbServer>();
    }
    return RUN_ALL_TESTS();
}
