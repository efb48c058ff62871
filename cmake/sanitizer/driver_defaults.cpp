// Sanitizer defaults for programs that load the Vulkan driver (the game and the suites that render).
// Mesa's driver keeps its LLVM state until exit and is unloaded before the leak check runs, so its frames
// can be neither named nor suppressed: these programs check every memory access, but not leaks.
extern "C" {
__attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "detect_leaks=0:halt_on_error=1";
}
__attribute__((used, visibility("default"))) const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
}
