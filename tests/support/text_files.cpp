/*
 * Reads and writes whole files and splits text into lines, throwing std::runtime_error when a file
 * cannot be read or written.
 */
#include "support/text_files.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream contents;
    // Inserting an empty file's buffer sets the failbit on contents, but str() still gives "", so
    // an empty file reads as empty text.
    contents << file.rdbuf();
    return contents.str();
}

void writeFile(const std::filesystem::path& path, std::string_view text) {
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes what is still buffered, so a failure at that point is also seen by the check
    // below.
    file.close();
    if (!file) {
        throw std::runtime_error("could not write " + path.string());
    }
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // "a\n\nb" gives "a", "" and "b"; empty text gives no lines.
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> linesMatching(const std::string& text, const std::string& pattern) {
    const std::regex expression(pattern);
    std::vector<std::string> matches;
    for (const std::string& line : linesOf(text)) {
        if (std::regex_match(line, expression)) {
            matches.push_back(line);
        }
    }
    return matches;
}
