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

// A tackler script whose Update_enemy runs code on frames that take time (dt > 0) and then, if code lets
// it go on, sets the velocity (1, 2); prelude runs at the top level first, and code stands on the second
// line after it.
inline std::string scriptUpdatingWith(const std::string& code, const std::string& prelude = "") {
    return prelude +
           "function Update_enemy(dt)\n"
           "  if dt > 0 then " +
           code +
           " end\n"
           "  set_enemy_position(1, 2)\n"
           "end";
}
