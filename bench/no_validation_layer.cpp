/*
 * Both functions point VK_LAYER_PATH at one temporary folder, set up on the first call and shared
 * from then on.
 */
#include "no_validation_layer.h"

#include "support/temporary_folder.h"

#include <cstdlib>

namespace {
const std::string& emptyLayerFolder() {
    static const TemporaryFolder folder("fennick-bench-no-layers-");
    static const std::string path = folder.path().string();
    return path;
}
}  // namespace

std::string noValidationLayerEnvironmentEntry() { return "VK_LAYER_PATH=" + emptyLayerFolder(); }

// The final 1 overwrites a VK_LAYER_PATH inherited from the shell, which would otherwise stay in
// force.
void hideValidationLayerFromThisProcess() { setenv("VK_LAYER_PATH", emptyLayerFolder().c_str(), 1); }
