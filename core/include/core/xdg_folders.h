#pragma once
// The player's own folders, after the XDG Base Directory rules: a variable that is unset, empty or not an
// absolute path counts as unset, and the default under $HOME is used. Everything the game writes for the
// player (best times, screenshots) and every settings override it reads goes through these folders.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// The game's folder name under each base folder: <base>/fennick.
inline constexpr const char* kXdgAppFolderName = "fennick";

struct XdgFolders {
    std::filesystem::path configHome;   // $XDG_CONFIG_HOME, else $HOME/.config
    std::filesystem::path dataHome;     // $XDG_DATA_HOME, else $HOME/.local/share
    std::filesystem::path stateHome;    // $XDG_STATE_HOME, else $HOME/.local/state
    std::filesystem::path picturesDir;  // $XDG_PICTURES_DIR, else the XDG_PICTURES_DIR line of
                                        // <configHome>/user-dirs.dirs; empty when neither names one
};
// Each path is empty when neither its variable nor $HOME gives an absolute path.

// Reads one environment variable; nullopt when it is unset.
using EnvironmentReader = std::function<std::optional<std::string>(const std::string& name)>;

// The folders that the given environment names; reads only <configHome>/user-dirs.dirs from the disk.
XdgFolders xdgFoldersFrom(const EnvironmentReader& environment);
// The folders of this process's environment.
XdgFolders xdgFolders();

// The pictures folder named by the text of a user-dirs.dirs file ("$HOME/..." or an absolute path in
// double quotes); empty when the file names none, names a relative one or names the home folder itself.
std::filesystem::path picturesDirFromUserDirs(const std::string& userDirsText, const std::filesystem::path& home);

// Makes folder and every missing folder above it, the new ones readable by the player only (mode 700);
// returns "" on success, otherwise the reason, such as "Permission denied".
std::string createPlayerFolder(const std::filesystem::path& folder);
