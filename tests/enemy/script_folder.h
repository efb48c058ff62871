#pragma once
// A project tree of the test's own holding scripts/enemy_control.lua, with the working directory in its
// build/bin for as long as the folder lives, as the game runs. The previous directory is restored.
#include "support/temporary_folder.h"

#include <filesystem>
#include <string>

class ScriptFolder {
public:
    explicit ScriptFolder(const std::string& script) : previous(std::filesystem::current_path()) {
        tree.write("scripts/enemy_control.lua", script);
        std::filesystem::current_path(tree.binFolder());
    }
    ~ScriptFolder() { std::filesystem::current_path(previous); }
    ScriptFolder(const ScriptFolder&) = delete;
    ScriptFolder& operator=(const ScriptFolder&) = delete;

    const std::filesystem::path& rootPath() const { return tree.root(); }

private:
    std::filesystem::path previous;
    ProjectTree tree{"fennick-script-"};
};
