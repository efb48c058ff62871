/*
 * Reads the window, camera, renderer and audio settings from INI files into one Settings value.
 * For each file readSettings chooses a path: the one from the command line, else the player's own
 * copy, else the shipped file. SettingsFile then feeds the text to the C parser line by line, and
 * storeValue collects the entries in a map that the typed getters search. A file that cannot be
 * read leaves that map empty, so each getter falls back to its default. Camera distances, field of
 * view and volume are checked after reading, and a value out of range is replaced with a warning.
 */
#include "app/settings.h"

#include "core/asset_path.h"
#include "core/file_reading.h"
#include "core/log.h"
#include "core/xdg_folders.h"

#include <ini.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <sstream>

namespace {
std::string lowerCased(std::string text) {
    // The lambda takes an unsigned char because tolower is undefined for negative values, which a
    // byte beyond ASCII can be in a plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Both storing and looking up go through this key, which makes section and name independent of
// letter case: "Camera" and "FOV" become "camera=fov".
std::string keyOf(const std::string& section, const std::string& name) {
    return lowerCased(section) + "=" + lowerCased(name);
}

// The file's text handed to the parser a line at a time. The parser's line buffer has a fixed size, and it
// would take the rest of a longer line for a line of its own, so a line that does not fit is refused whole,
// with one warning, and the parser gets an empty line in its place.
struct LineSource {
    // Only references are held, so the text and the path must outlive the parse.
    const std::string& text;
    const std::string& path;  // as given, for the warning
    // Where the next unread line begins; past the end of the text once the last line is taken.
    std::size_t offset = 0;
    int lineNumber = 0;
};

// Stands in for fgets in the parser: fills the buffer with one line, newline and terminator
// included, and returns null when the text is used up.
char* readLine(char* line, int size, void* stream) {
    auto& source = *static_cast<LineSource*>(stream);
    // A size below 2 has no room for newline and terminator, and the subtraction below would turn
    // negative and become a huge limit.
    if (source.offset >= source.text.size() || size < 2) {
        return nullptr;
    }
    const std::size_t newline = source.text.find('\n', source.offset);
    // The last line may lack its newline; it then runs to the end of the text and still gets one
    // appended below.
    const std::size_t end = newline == std::string::npos ? source.text.size() : newline;
    const std::size_t length = end - source.offset;
    // A buffer of 200, for example, takes lines of up to 198 characters.
    const auto longest = static_cast<std::size_t>(size - 2);  // room for the newline and the terminator
    ++source.lineNumber;
    if (length > longest) {
        LOG_WARNING(kSourceMain, "Line " + std::to_string(source.lineNumber) + " of '" + source.path +
                                     "' is longer than " + std::to_string(longest) +
                                     " characters and is ignored");
        line[0] = '\0';
    } else {
        // copy writes no terminator, and the strcat below needs one to find the end.
        source.text.copy(line, length, source.offset);
        line[length] = '\0';
    }
    // A refused line reaches the parser as a bare newline, so its count of lines stays in step
    // with the file.
    std::strcat(line, "\n");
    // Without a final newline this lands one past the end of the text, which the first check of
    // the next call covers with its >= comparison.
    source.offset = end + 1;
    return line;
}

// The one message of a file that is not read: the reason is given when the file was found but refused.
void reportFailedLoad(const std::string& path, const std::string& reason) {
    std::cout << "ERROR: Failed to load '" << path << "'" << (reason.empty() ? "" : ": " + reason)
              << ". Using default values instead." << std::endl;
}
}  // namespace

// Does not report a bad file to its caller by an exception of its own: it prints one message and
// leaves the getters to answer with defaults. Messages name the path as given, not the resolved
// one.
SettingsFile::SettingsFile(const std::string& path) {
    const std::string resolved = findAssetPath(path);
    if (resolved.empty()) {
        reportFailedLoad(path, "");
        return;
    }
    const FileContents contents = readFileContents(resolved, kSettingsFileRules);
    std::string failure = contents.failure;
    if (contents.ok()) {
        LineSource source{contents.bytes, path};
        // The result is 0 for a clean parse and otherwise the number of the first bad line. Such a
        // line sets no failure text, so the entries that were stored stay in use and nothing is
        // printed here.
        error_ = ini_parse_stream(readLine, &source, storeValue, this);
        // The parser treats a refusal by storeValue like a bad line, so only this flag tells lack
        // of memory apart. The entries are dropped to avoid a mix of half a file and defaults.
        if (outOfMemory_) {
            failure = "there is not enough memory to read it";
            error_ = -1;
            values_.clear();
            sections_.clear();
        }
    }
    if (!failure.empty()) {
        // A file that could not be opened gets the same short message as one that was not found.
        reportFailedLoad(path, contents.notOpened ? "" : failure);
    }
}

// The parser calls this once per entry, with the SettingsFile as user; 1 means go on and 0 marks
// an error.
int SettingsFile::storeValue(void* user, const char* section, const char* name, const char* value) {
    auto* settings = static_cast<SettingsFile*>(user);
    // The parser can be built to announce each new section with a null name; there is no entry to
    // store then.
    if (name == nullptr) {
        return 1;
    }
    // Called from the C parser, which an exception must not cross.
    try {
        // try_emplace adds an empty value for a new key and otherwise finds the old one. Repeated
        // keys are joined by newlines: width given as 800 and then 600 is stored as "800\n600",
        // from which GetInteger reads 800, whereas a repeated boolean matches no accepted word and
        // gives the default.
        const auto [entry, isNew] = settings->values_.try_emplace(keyOf(section, name));
        // Joined even after an empty value, so that no occurrence of the key is lost.
        if (!isNew) {
            entry->second += "\n";
        }
        entry->second += value != nullptr ? value : "";
        settings->sections_.insert(section);
    } catch (const std::bad_alloc&) {
        settings->outOfMemory_ = true;
        return 0;
    }
    return 1;
}

// The default is only for a missing key; a key present with an empty value gives the empty string.
std::string SettingsFile::Get(const std::string& section, const std::string& name,
                              const std::string& defaultValue) const {
    const auto found = values_.find(keyOf(section, name));
    return found != values_.end() ? found->second : defaultValue;
}

// Base 0 accepts other notations too: "0x320" is 800 and "010" is 8. Text after the number is
// ignored, so "800px" gives 800. A missing key or a text without a leading number leaves end at
// the start, which selects the default.
long SettingsFile::GetInteger(const std::string& section, const std::string& name, long defaultValue) const {
    const std::string text = Get(section, name, "");
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 0);
    return end > text.c_str() ? value : defaultValue;
}

// Works like GetInteger, but strtod also accepts "nan" and "inf", which is why the checks further
// down must cope with them.
double SettingsFile::GetReal(const std::string& section, const std::string& name, double defaultValue) const {
    const std::string text = Get(section, name, "");
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end > text.c_str() ? value : defaultValue;
}

// Any other text, including an empty one, gives the default without a warning.
bool SettingsFile::GetBoolean(const std::string& section, const std::string& name, bool defaultValue) const {
    const std::string text = lowerCased(Get(section, name, ""));
    if (text == "true" || text == "yes" || text == "on" || text == "1") {
        return true;
    }
    if (text == "false" || text == "no" || text == "off" || text == "0") {
        return false;
    }
    return defaultValue;
}

namespace {
// A stream prints 0.1 as "0.1", where std::to_string would pad it to "0.100000" in the warnings.
std::string numberText(float value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// The value when accepted, else the default, with one WARNING line naming the key, the value and the range.
float acceptedOrDefault(bool accepted, const char* key, float value, float defaultValue, const std::string& range,
                        const char* section = "camera") {
    if (accepted) {
        return value;
    }
    LOG_WARNING(kSourceMain, std::string("[") + section + "] " + key + " = " + numberText(value) +
                                 " is outside the accepted range " + range + "; the default " +
                                 numberText(defaultValue) + " is used instead");
    return defaultValue;
}
}  // namespace

// First judges each value alone, then near against far; the second step relies on both being
// finite and positive by then or being defaults.
void keepCameraValuesThatMakeAPicture(CameraSettings& camera) {
    const CameraSettings defaults;
    // Comparisons are written so that NaN fails them.
    camera.fovDegrees = acceptedOrDefault(camera.fovDegrees > 0.0f && camera.fovDegrees < 180.0f, "fov",
                                          camera.fovDegrees, defaults.fovDegrees, "(0, 180)");
    camera.nearDistance = acceptedOrDefault(camera.nearDistance > 0.0f && std::isfinite(camera.nearDistance), "near",
                                            camera.nearDistance, defaults.nearDistance, "(0, far)");
    camera.farDistance = acceptedOrDefault(camera.farDistance > 0.0f && std::isfinite(camera.farDistance), "far",
                                           camera.farDistance, defaults.farDistance, "(near, infinity)");
    // Near at or beyond far is near's fault, unless near is already the default.
    if (camera.nearDistance >= camera.farDistance && camera.nearDistance != defaults.nearDistance) {
        // With near 50 and far 20, near is replaced and the warning gives its range as (0, 20).
        camera.nearDistance = acceptedOrDefault(false, "near", camera.nearDistance, defaults.nearDistance,
                                                "(0, " + numberText(camera.farDistance) + ")");
    }
    // If this still holds, near is its default, either from the start or through the step above,
    // so far is what has to give way and both end as defaults.
    if (camera.nearDistance >= camera.farDistance) {
        // Appended rather than "(" + ...: GCC 12 warns falsely (-Wrestrict) on a literal plus a temporary.
        std::string range = "(";
        range += numberText(camera.nearDistance) + ", infinity)";
        camera.farDistance = acceptedOrDefault(false, "far", camera.farDistance, defaults.farDistance, range);
    }
}

// Both ends are accepted. A volume of 1.5 is not cut to 1 but replaced by the default, and NaN
// fails both comparisons and is replaced too.
void keepAudioVolumeInRange(AudioSettings& audio) {
    const AudioSettings defaults;
    audio.volume = acceptedOrDefault(audio.volume >= 0.0f && audio.volume <= 1.0f, "volume", audio.volume,
                                     defaults.volume, "[0, 1]", "audio");
}

std::string settingsPathToRead(const std::string& shippedPath, const std::filesystem::path& playerFolder) {
    if (playerFolder.empty()) {
        return shippedPath;
    }
    const std::filesystem::path playerCopy = playerFolder / std::filesystem::path(shippedPath).filename();
    // Anything but a folder is the player's file, so that a pipe or device in its place is refused with a
    // message rather than passed over in silence.
    std::error_code error;
    // With an error code the call does not throw. It follows links, so a link to a file counts as
    // the player's copy and a dangling one as absent.
    const std::filesystem::file_status status = std::filesystem::status(playerCopy, error);
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) {
        return shippedPath;
    }
    LOG_INFO(kSourceMain, "Reading " + playerCopy.string() + " in place of " + shippedPath);
    return playerCopy.string();
}

Settings readSettings(const RunOptions& options) {
    const std::filesystem::path configHome = xdgFolders().configHome;
    // An empty folder is passed on empty. Joining the app's name to it would give a relative path,
    // and the player's files would be sought in the working directory.
    return readSettings(options, configHome.empty() ? configHome : configHome / kXdgAppFolderName);
}

Settings readSettings(const RunOptions& options, const std::filesystem::path& playerFolder) {
    Settings settings;
    // A path from the command line skips the search for a player's copy. The choice is kept in the
    // settings because runGame hands it on to startVulkan.
    settings.window.path = options.overrideWindowSettings ? options.windowSettingsPath
                                                          : settingsPathToRead(kWindowSettingsPath, playerFolder);
    const SettingsFile windowFile(settings.window.path);
    settings.window.width = static_cast<int>(windowFile.GetInteger("window", "width", 800));
    settings.window.height = static_cast<int>(windowFile.GetInteger("window", "height", 800));
    settings.window.fullscreen = windowFile.GetBoolean("window", "fullscreen", false);
    settings.window.title = windowFile.Get("window", "title", settings.window.title);

    const SettingsFile cameraFile(options.overrideCameraSettings ? options.cameraSettingsPath
                                                                 : settingsPathToRead(kCameraSettingsPath, playerFolder));
    settings.camera.fovDegrees = static_cast<float>(cameraFile.GetReal("camera", "fov", 60.0));
    settings.camera.nearDistance = static_cast<float>(cameraFile.GetReal("camera", "near", 0.1));
    settings.camera.farDistance = static_cast<float>(cameraFile.GetReal("camera", "far", 100.0));
    // Has to follow the reading of all three values, since near and far are judged against each
    // other.
    keepCameraValuesThatMakeAPicture(settings.camera);
    settings.camera.yawDegrees = static_cast<float>(cameraFile.GetReal("camera", "yaw", 0.0));
    settings.camera.pitchDegrees = static_cast<float>(cameraFile.GetReal("camera", "pitch", 0.0));

    const SettingsFile rendererFile(options.overrideRendererSettings
                                        ? options.rendererSettingsPath
                                        : settingsPathToRead(kRendererSettingsPath, playerFolder));
    settings.renderer.wireframe = rendererFile.GetBoolean("renderer", "wireframe", false);
    settings.renderer.backfaceCulling = rendererFile.GetBoolean("renderer", "backface_culling", false);
    settings.renderer.normals = rendererFile.GetBoolean("renderer", "normals", false);
    settings.renderer.texcoords = rendererFile.GetBoolean("renderer", "texcoords", false);
    settings.renderer.depthtest = rendererFile.GetBoolean("renderer", "depthtest", true);

    settings.audio.path = options.overrideAudioSettings ? options.audioSettingsPath
                                                        : settingsPathToRead(kAudioSettingsPath, playerFolder);
    const SettingsFile audioFile(settings.audio.path);
    settings.audio.volume = static_cast<float>(audioFile.GetReal("audio", "volume", 0.8));
    keepAudioVolumeInRange(settings.audio);
    settings.audio.enabled = audioFile.GetBoolean("audio", "enabled", true);
    return settings;
}
