#pragma once
// Files and lines of text as tests read and write them.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The whole file as bytes; throws std::runtime_error naming the file when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// Replaces (or creates) the file with text, making its folders; throws std::runtime_error when it cannot.
void writeFile(const std::filesystem::path& path, std::string_view text);

// The lines of text without their newlines; a last line without a newline counts too.
std::vector<std::string> linesOf(const std::string& text);

// The lines of text that match pattern as a whole.
std::vector<std::string> linesMatching(const std::string& text, const std::string& pattern);
