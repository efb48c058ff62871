// Feeds arbitrary bytes, written to a file, to the settings reader and reads every section it reports
// through each accessor. An existing file always parses (a bad line only reports its number), and the
// accessors fall back to their defaults for anything they cannot convert.
#include "app/settings.h"
#include "input_file.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {
// One file per fuzzing process, reused for every input.
const std::string& inputPath() {
    static const std::string path = fuzzInputPath("fuzz_settings", ".ini");
    return path;
}

// Reads returns land here so that the compiler cannot drop the calls.
volatile std::size_t readSink = 0;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!writeFuzzInput(inputPath(), data, size)) {
        return 0;
    }
    const SettingsFile file(inputPath());
    if (file.ParseError() < 0) {
        __builtin_trap();
    }
    const char* const names[] = {"width", "height", "fullscreen", "title", "fov", "near", "far", "depthtest", ""};
    for (const std::string& section : file.Sections()) {
        for (const char* name : names) {
            readSink = readSink + file.Get(section, name, "").size();
            readSink = readSink + static_cast<std::size_t>(file.GetInteger(section, name, 7) & 1);
            const double real = file.GetReal(section, name, 0.5);
            readSink = readSink + (std::isnan(real) ? 1u : 0u);
            readSink = readSink + (file.GetBoolean(section, name, true) ? 1u : 0u);
        }
    }
    // A key the file cannot hold keeps every default.
    if (file.Get("no such section", "no such key", "default") != "default" ||
        file.GetInteger("no such section", "no such key", 800) != 800 ||
        file.GetReal("no such section", "no such key", 0.1) != 0.1 ||
        !file.GetBoolean("no such section", "no such key", true)) {
        __builtin_trap();
    }
    return 0;
}
