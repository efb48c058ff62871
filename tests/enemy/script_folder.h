#pragma once
// A temporary project root holding scripts/enemy_control.lua, with the working directory two levels
// below it for as long as the folder lives, as the game runs. The previous directory is restored.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class ScriptFolder {
public:
    explicit ScriptFolder(const std::string& script) : previous(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "fennick-script-XXXXXX").string();
        root = mkdtemp(pattern.data());
        std::filesystem::create_directories(root / "scripts");
        std::filesystem::create_directories(root / "build" / "bin");
        std::ofstream(root / "scripts" / "enemy_control.lua") << script;
        std::filesystem::current_path(root / "build" / "bin");
    }
    ~ScriptFolder() {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(root);
    }
    ScriptFolder(const ScriptFolder&) = delete;
    ScriptFolder& operator=(const ScriptFolder&) = delete;

    const std::filesystem::path& rootPath() const { return root; }

private:
    std::filesystem::path previous;
    std::filesystem::path root;
};
