/*
 * Points the process's environment at a test home and at test settings for the graphics and sound
 * libraries, before anything reads those variables.
 */
#include "support/test_environment.h"

#include <cstdlib>
#include <filesystem>
#include <string>

void applyTestEnvironment() {
    const std::string home = FENNICK_TEST_HOME;
    // An existing folder is fine; the XDG folders below it are only named here, not created.
    std::filesystem::create_directories(home);
    const struct {
        const char* name;
        std::string value;
    } entries[] = {
        {"VK_LAYER_ENABLES", "VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT"},
        {"ALSOFT_DRIVERS", "null"},
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_STATE_HOME", home + "/.local/state"},
        {"XDG_CACHE_HOME", home + "/.cache"},
        {"XDG_PICTURES_DIR", home + "/Pictures"},
    };
    for (const auto& entry : entries) {
        // The 1 overwrites values inherited from the tester's session.
        setenv(entry.name, entry.value.c_str(), 1);
    }
}
