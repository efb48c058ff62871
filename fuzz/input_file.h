#pragma once
// Fuzz targets whose code under test reads a file get each input written to one file per process.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The file this process writes every input to, named after the target and with its extension.
inline std::string fuzzInputPath(const char* target, const char* extension) {
    return "/tmp/" + std::string(target) + "-" + std::to_string(getpid()) + extension;
}

// Replaces the file's contents with the input; false when it cannot be written in full.
inline bool writeFuzzInput(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}
