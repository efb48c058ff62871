#pragma once
// The four settings files (window, camera, renderer, audio). Every value has a built-in default, so a
// missing or unreadable file only produces a message and the defaults.
#include "app/run_options.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>

inline constexpr const char* kWindowSettingsPath = "assets/settings/window.ini";
inline constexpr const char* kCameraSettingsPath = "assets/settings/camera_front.ini";
inline constexpr const char* kRendererSettingsPath = "assets/settings/renderer_standard.ini";
inline constexpr const char* kAudioSettingsPath = "assets/settings/audio.ini";

// One INI file, found through the asset search. Section and key names are matched without regard to case.
class SettingsFile {
public:
    // Reads path (project-relative or absolute); a file found nowhere or not openable writes
    // "ERROR: Failed to load '<path>'. Using default values instead." and leaves every value at its default.
    // A file that is refused (a folder, a device other than /dev/null, too large, a pipe whose writer does not
    // finish: readFileContents) writes "ERROR: Failed to load '<path>': <reason>. Using default values instead."
    // /dev/null reads as empty, a pipe as what its writer wrote. A line longer than the parser's buffer is
    // ignored with one WARNING naming the file and the line.
    explicit SettingsFile(const std::string& path);

    // -1 when the file was not found or not openable, 0 after a clean parse, else the first bad line.
    int ParseError() const { return error_; }
    // The stored text (repeated keys joined with "\n"), or defaultValue when the key is absent.
    std::string Get(const std::string& section, const std::string& name, const std::string& defaultValue) const;
    // The leading number in decimal, "0x" hexadecimal or leading-zero octal; defaultValue when none.
    long GetInteger(const std::string& section, const std::string& name, long defaultValue) const;
    // The leading number by strtod's rules; defaultValue when none.
    double GetReal(const std::string& section, const std::string& name, double defaultValue) const;
    // true/yes/on/1 and false/no/off/0 in any case; defaultValue for anything else.
    bool GetBoolean(const std::string& section, const std::string& name, bool defaultValue) const;
    // The section names as written in the file.
    const std::set<std::string>& Sections() const { return sections_; }

private:
    static int storeValue(void* user, const char* section, const char* name, const char* value);

    int error_ = -1;
    bool outOfMemory_ = false;  // a value could not be stored; the file then counts as not read
    std::map<std::string, std::string> values_;  // "<section>=<name>", lower-cased
    std::set<std::string> sections_;
};

struct WindowSettings {
    int width = 800;
    int height = 800;
    bool fullscreen = false;
    std::string title = "Fennick";
    std::string path = kWindowSettingsPath;  // the file they were read from, which a size error names
};

struct CameraSettings {
    float fovDegrees = 60.0f;  // vertical field of view
    float nearDistance = 0.1f;
    float farDistance = 100.0f;
    float yawDegrees = 0.0f;   // read, but no view depends on it
    float pitchDegrees = 0.0f;  // read, but no view depends on it
};

struct RendererSettings {
    bool wireframe = false;
    bool backfaceCulling = false;
    bool normals = false;
    bool texcoords = false;
    bool depthtest = true;
};

struct AudioSettings {
    float volume = 0.8f;                    // 0 silent ... 1 as loud as the sounds were made
    bool enabled = true;                    // false turns sound off
    std::string path = kAudioSettingsPath;  // the file they were read from, which "Sound is off" names
};

struct Settings {
    WindowSettings window;
    CameraSettings camera;
    RendererSettings renderer;
    AudioSettings audio;
};

// Puts back the default of each camera value that cannot make a picture: fov outside (0, 180) degrees, near
// not above 0, far not above 0, near at or beyond far, any of them NaN or infinite; one WARNING line each.
void keepCameraValuesThatMakeAPicture(CameraSettings& camera);

// The file to read in place of a shipped settings file: the player's copy of the same name in playerFolder
// when there is one (logged, and read as an absolute path, so it is never a second copy of the shipped file),
// else shippedPath.
std::string settingsPathToRead(const std::string& shippedPath, const std::filesystem::path& playerFolder);

// Puts back the default volume when it is outside 0 ... 1 or NaN, with one WARNING line.
void keepAudioVolumeInRange(AudioSettings& audio);

// Reads the window, camera, renderer and audio files in that order; a path given in the options is read as given,
// otherwise the player's copy in $XDG_CONFIG_HOME/fennick replaces the shipped file when there is one.
// Camera values that cannot make a picture keep their defaults (keepCameraValuesThatMakeAPicture).
Settings readSettings(const RunOptions& options);
// The same with the player's settings folder given; an empty folder reads only the shipped files.
Settings readSettings(const RunOptions& options, const std::filesystem::path& playerFolder);
