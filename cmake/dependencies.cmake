# Every dependency comes from Debian's packages, through its CMake config or pkg-config.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(glfw3 3.3 REQUIRED)
find_package(glm REQUIRED)
find_package(tinyobjloader REQUIRED)
find_package(Vulkan REQUIRED)
find_package(glslang REQUIRED)
find_package(meshoptimizer REQUIRED)

# The C++ build of Lua, so that Lua errors unwind as C++ exceptions through the host's frames.
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4-c++)
# inih's C parser; the settings reader is the project's own, over ini_parse_stream.
pkg_check_modules(INIH REQUIRED IMPORTED_TARGET inih)

# OpenAL Soft, the sound output.
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)

# Bullet's own CMake config names relative include folders, so pkg-config is used.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

# Xlib itself only for its error handler on the fatal path; GLFW does everything else with X.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)

# stb is header-only; its implementation is compiled once, where it is used.
add_library(fennick_stb INTERFACE)
target_include_directories(fennick_stb SYSTEM INTERFACE /usr/include/stb)

if(FENNICK_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
if(FENNICK_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
endif()
