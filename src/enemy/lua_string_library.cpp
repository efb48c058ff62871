#include "lua_string_library.h"

#include "lua_pattern_matcher.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

// Errors are raised with luaL_error and luaL_argerror, which unwind through these frames (by longjmp where
// Lua is built as C, running no destructors): nothing here holds an object with a destructor while it
// can raise.
namespace {
constexpr const char* kTooLongResult = "string result longer than %d bytes";

[[noreturn]] void raiseTooLongResult(lua_State* state) {
    luaL_error(state, kTooLongResult, static_cast<int>(kLuaStringLimitBytes));
    std::abort();  // luaL_error does not return
}

const char* checkBoundedString(lua_State* state, int index, std::size_t* length) {
    const char* text = luaL_checklstring(state, index, length);
    checkLuaStringArgument(state, index);
    return text;
}

// ---- The library's own functions behind a check ------------------------------------------------

// Which arguments a library function of Lua's own is checked on before it runs; its string results
// are checked after it, which only matters where their size is not known before.
enum class CheckedArguments { First, FirstTwo, AllTogether, AllTogetherForFormat };

int callCheckedOriginal(lua_State* state) {
    const auto checked = static_cast<CheckedArguments>(lua_tointeger(state, lua_upvalueindex(2)));
    const int argumentCount = lua_gettop(state);
    const int checkedCount = checked == CheckedArguments::First      ? 1
                             : checked == CheckedArguments::FirstTwo ? 2
                                                                     : argumentCount;
    const std::size_t limitBytes =
        checked == CheckedArguments::AllTogetherForFormat ? kLuaFormatLimitBytes : kLuaStringLimitBytes;
    std::size_t totalBytes = 0;
    for (int index = 1; index <= checkedCount && index <= argumentCount; ++index) {
        if (lua_type(state, index) == LUA_TSTRING) {
            checkLuaStringArgument(state, index, limitBytes);
            totalBytes += lua_rawlen(state, index);
        }
    }
    if (totalBytes > limitBytes) {
        luaL_error(state, "strings of more than %d bytes in all", static_cast<int>(limitBytes));
    }
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, argumentCount, LUA_MULTRET);
    const int resultCount = lua_gettop(state);
    for (int index = 1; index <= resultCount; ++index) {
        if (lua_type(state, index) == LUA_TSTRING && lua_rawlen(state, index) > kLuaStringLimitBytes) {
            raiseTooLongResult(state);
        }
    }
    return resultCount;
}

void checkOriginal(lua_State* state, int library, const char* name, CheckedArguments checked) {
    lua_getfield(state, library, name);
    lua_pushinteger(state, static_cast<lua_Integer>(checked));
    lua_pushcclosure(state, callCheckedOriginal, 2);
    lua_setfield(state, library, name);
}

// ---- rep ---------------------------------------------------------------------------------------

// Lua's own rep loops once per repetition even when the result is empty, so a count of 1e15 runs for
// days inside one call; this one knows the result's size before it copies a byte.
int boundedRep(lua_State* state) {
    std::size_t length = 0;
    std::size_t separatorLength = 0;
    const char* text = luaL_checklstring(state, 1, &length);
    const lua_Integer count = luaL_checkinteger(state, 2);
    const char* separator = luaL_optlstring(state, 3, "", &separatorLength);
    if (count <= 0) {
        lua_pushliteral(state, "");
        return 1;
    }
    if (static_cast<std::size_t>(count) > kLuaStringLimitBytes) {
        luaL_argerror(state, 2,
                      lua_pushfstring(state, "more than %d repetitions", static_cast<int>(kLuaStringLimitBytes)));
    }
    // Each factor is at most the limit here, so no product overflows.
    const auto repetitions = static_cast<std::size_t>(count);
    if (length > kLuaStringLimitBytes || separatorLength > kLuaStringLimitBytes ||
        length * repetitions + separatorLength * (repetitions - 1) > kLuaStringLimitBytes) {
        raiseTooLongResult(state);
    }
    const std::size_t total = length * repetitions + separatorLength * (repetitions - 1);
    luaL_Buffer buffer;
    char* out = luaL_buffinitsize(state, &buffer, total);
    // One repetition and its separator, then the filled part copied onto the rest, doubling each time:
    // a few copies, where one per repetition made a short text's long run slow.
    std::size_t written = std::min(total, length);
    std::memcpy(out, text, written);
    if (written < total) {
        std::memcpy(out + written, separator, separatorLength);
        written += separatorLength;
    }
    while (written < total) {
        const std::size_t copied = std::min(written, total - written);
        std::memcpy(out + written, out, copied);
        written += copied;
    }
    luaL_pushresultsize(&buffer, total);
    return 1;
}

// ---- find, match, gmatch, gsub -----------------------------------------------------------------

// The zero-based offset a one-based, possibly negative start position names; above length when it
// lies past the end.
std::size_t startOffset(lua_Integer position, std::size_t length) {
    if (position > 0) {
        return static_cast<std::size_t>(position) - 1;
    }
    if (position == 0 || position < -static_cast<lua_Integer>(length)) {
        return 0;
    }
    return length - static_cast<std::size_t>(-position);
}

int findOrMatch(lua_State* state, bool find) {
    std::size_t subjectLength = 0;
    std::size_t patternLength = 0;
    const char* subject = checkBoundedString(state, 1, &subjectLength);
    const char* pattern = checkBoundedString(state, 2, &patternLength);
    const std::size_t offset = startOffset(luaL_optinteger(state, 3, 1), subjectLength);
    if (offset > subjectLength) {
        lua_pushnil(state);
        return 1;
    }
    PatternMatch match = startPatternMatch(state, subject, subjectLength, pattern, patternLength);
    if (find && (lua_toboolean(state, 4) != 0 || !patternHasSpecials(pattern, patternLength))) {
        if (const char* found =
                findPlainText(match, subject + offset, subjectLength - offset, pattern, patternLength)) {
            lua_pushinteger(state, found - subject + 1);
            lua_pushinteger(state, static_cast<lua_Integer>(static_cast<std::size_t>(found - subject) + patternLength));
            return 2;
        }
        lua_pushnil(state);
        return 1;
    }
    const bool anchored = patternLength > 0 && pattern[0] == '^';
    const char* items = anchored ? pattern + 1 : pattern;
    for (const char* start = subject + offset;; ++start) {
        if (const char* end = matchPatternAt(match, start, items)) {
            if (!find) {
                return pushPatternCaptures(match, start, end);
            }
            lua_pushinteger(state, start - subject + 1);
            lua_pushinteger(state, end - subject);
            return pushPatternCaptures(match, nullptr, nullptr) + 2;
        }
        if (anchored || start == match.subjectEnd) {
            break;
        }
    }
    lua_pushnil(state);
    return 1;
}

int boundedFind(lua_State* state) { return findOrMatch(state, true); }
int boundedMatch(lua_State* state) { return findOrMatch(state, false); }

// Where an iteration of gmatch stands, as offsets into its subject.
struct GmatchPosition {
    std::size_t next = 0;     // where the next search starts; above the length once none is left
    std::size_t lastEnd = 0;  // where the previous match ended, valid once hasLast is set
    bool hasLast = false;     // a match may not end where the previous one did, or "" would repeat
};

int nextGmatch(lua_State* state) {
    std::size_t subjectLength = 0;
    std::size_t patternLength = 0;
    const char* subject = lua_tolstring(state, lua_upvalueindex(1), &subjectLength);
    const char* pattern = lua_tolstring(state, lua_upvalueindex(2), &patternLength);
    auto* position = static_cast<GmatchPosition*>(lua_touserdata(state, lua_upvalueindex(3)));
    PatternMatch match = startPatternMatch(state, subject, subjectLength, pattern, patternLength);
    for (std::size_t start = position->next; start <= subjectLength; ++start) {
        const char* end = matchPatternAt(match, subject + start, pattern);
        if (end != nullptr && !(position->hasLast && end == subject + position->lastEnd)) {
            position->next = position->lastEnd = static_cast<std::size_t>(end - subject);
            position->hasLast = true;
            return pushPatternCaptures(match, subject + start, end);
        }
    }
    position->next = subjectLength + 1;
    return 0;
}

int boundedGmatch(lua_State* state) {
    std::size_t subjectLength = 0;
    std::size_t patternLength = 0;
    checkBoundedString(state, 1, &subjectLength);
    checkBoundedString(state, 2, &patternLength);
    const std::size_t offset = startOffset(luaL_optinteger(state, 3, 1), subjectLength);
    lua_settop(state, 2);
    auto* position = static_cast<GmatchPosition*>(lua_newuserdatauv(state, sizeof(GmatchPosition), 0));
    *position = GmatchPosition{};
    position->next = offset > subjectLength ? subjectLength + 1 : offset;
    lua_pushcclosure(state, nextGmatch, 3);
    return 1;
}

// Adds text to the result of gsub, refusing a result past the limit before it copies.
void addWithinLimit(luaL_Buffer& buffer, const char* text, std::size_t length) {
    if (luaL_bufflen(&buffer) + length > kLuaStringLimitBytes) {
        raiseTooLongResult(buffer.L);
    }
    luaL_addlstring(&buffer, text, length);
}

// Adds the string on top of the stack, popping it.
void addTopWithinLimit(luaL_Buffer& buffer) {
    if (luaL_bufflen(&buffer) + lua_rawlen(buffer.L, -1) > kLuaStringLimitBytes) {
        raiseTooLongResult(buffer.L);
    }
    luaL_addvalue(&buffer);
}

// "%0" to "%9" and "%%" in a replacement string; every use costs its length in steps, so that a long
// replacement for each of many empty matches is bounded too.
void addReplacementText(PatternMatch& match, luaL_Buffer& buffer, const char* start, const char* end,
                        const char* replacement, std::size_t replacementLength) {
    spendPatternSteps(match, static_cast<long>(replacementLength));
    const char* position = replacement;
    const char* replacementEnd = replacement + replacementLength;
    while (position < replacementEnd) {
        const auto* escape =
            static_cast<const char*>(std::memchr(position, '%', static_cast<std::size_t>(replacementEnd - position)));
        if (escape == nullptr) {
            addWithinLimit(buffer, position, static_cast<std::size_t>(replacementEnd - position));
            return;
        }
        addWithinLimit(buffer, position, static_cast<std::size_t>(escape - position));
        const char code = escape + 1 < replacementEnd ? escape[1] : '\0';
        if (code == '%') {
            addWithinLimit(buffer, escape, 1);
        } else if (code == '0') {
            addWithinLimit(buffer, start, static_cast<std::size_t>(end - start));
        } else if (std::isdigit(static_cast<unsigned char>(code)) != 0) {
            pushPatternCapture(match, code - '1', start, end);
            luaL_tolstring(buffer.L, -1, nullptr);
            lua_remove(buffer.L, -2);
            addTopWithinLimit(buffer);
        } else {
            luaL_error(buffer.L, "invalid use of '%%' in replacement string");
        }
        position = escape + 2;
    }
}

// The value of a table or function replacement for one match; false or nil keeps the match as it was.
void addReplacementValue(PatternMatch& match, luaL_Buffer& buffer, const char* start, const char* end,
                         int replacementIndex) {
    lua_State* state = buffer.L;
    if (lua_type(state, replacementIndex) == LUA_TFUNCTION) {
        lua_pushvalue(state, replacementIndex);
        const int count = pushPatternCaptures(match, start, end);
        lua_call(state, count, 1);
    } else {
        pushPatternCapture(match, 0, start, end);
        lua_gettable(state, replacementIndex);
    }
    if (lua_toboolean(state, -1) == 0) {
        lua_pop(state, 1);
        addWithinLimit(buffer, start, static_cast<std::size_t>(end - start));
        return;
    }
    if (lua_isstring(state, -1) == 0) {
        luaL_error(state, "invalid replacement value (a %s)", luaL_typename(state, -1));
    }
    lua_tolstring(state, -1, nullptr);  // a number becomes its text in place
    addTopWithinLimit(buffer);
}

int boundedGsub(lua_State* state) {
    std::size_t subjectLength = 0;
    std::size_t patternLength = 0;
    std::size_t replacementLength = 0;
    const char* subject = checkBoundedString(state, 1, &subjectLength);
    const char* pattern = checkBoundedString(state, 2, &patternLength);
    const int replacementType = lua_type(state, 3);
    luaL_argexpected(state,
                     replacementType == LUA_TNUMBER || replacementType == LUA_TSTRING ||
                         replacementType == LUA_TTABLE || replacementType == LUA_TFUNCTION,
                     3, "string/function/table");
    const char* replacement = nullptr;
    if (replacementType == LUA_TNUMBER || replacementType == LUA_TSTRING) {
        replacement = checkBoundedString(state, 3, &replacementLength);
    }
    const lua_Integer maxReplacements = luaL_optinteger(state, 4, static_cast<lua_Integer>(subjectLength) + 1);
    const bool anchored = patternLength > 0 && pattern[0] == '^';
    const char* items = anchored ? pattern + 1 : pattern;

    PatternMatch match = startPatternMatch(state, subject, subjectLength, pattern, patternLength);
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    const char* position = subject;
    const char* lastEnd = nullptr;
    lua_Integer replacements = 0;
    while (replacements < maxReplacements) {
        const char* end = matchPatternAt(match, position, items);
        if (end != nullptr && end != lastEnd) {
            ++replacements;
            if (replacement != nullptr) {
                addReplacementText(match, buffer, position, end, replacement, replacementLength);
            } else {
                addReplacementValue(match, buffer, position, end, 3);
            }
            position = lastEnd = end;
        } else if (position < match.subjectEnd) {
            addWithinLimit(buffer, position, 1);
            ++position;
        } else {
            break;
        }
        if (anchored) {
            break;
        }
    }
    addWithinLimit(buffer, position, static_cast<std::size_t>(match.subjectEnd - position));
    luaL_pushresult(&buffer);
    lua_pushinteger(state, replacements);
    return 2;
}

// ---- collectgarbage ----------------------------------------------------------------------------

// A full collection runs inside one call, where no hook can stop it: a 12 MB heap took 0.29 s. What
// is left are questions and the single incremental step the collector takes on its own anyway; the
// collector's mode and pace are the game's.
int boundedCollectGarbage(lua_State* state) {
    const char* option = luaL_optstring(state, 1, "collect");
    const bool allowed = std::strcmp(option, "count") == 0 || std::strcmp(option, "isrunning") == 0 ||
                         (std::strcmp(option, "step") == 0 && luaL_optinteger(state, 2, 0) == 0);
    if (!allowed) {
        return luaL_error(state,
                          "collectgarbage(\"%s\") is not allowed: only \"count\", \"isrunning\" and \"step\" "
                          "without a size are",
                          option);
    }
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}
}  // namespace

void checkLuaStringArgument(lua_State* state, int index, std::size_t limitBytes) {
    if (lua_type(state, index) == LUA_TSTRING && lua_rawlen(state, index) > limitBytes) {
        luaL_argerror(state, index,
                      lua_pushfstring(state, "string longer than %d bytes", static_cast<int>(limitBytes)));
    }
}

void boundStringLibrary(lua_State* state) {
    lua_getglobal(state, LUA_STRLIBNAME);
    const int library = lua_gettop(state);
    // Their work is linear in their subject, so the subject's limit bounds them; char and dump take no
    // string, and their results are checked.
    for (const char* name : {"byte", "sub", "upper", "lower", "reverse", "packsize", "char", "dump"}) {
        checkOriginal(state, library, name, CheckedArguments::First);
    }
    checkOriginal(state, library, "unpack", CheckedArguments::FirstTwo);
    // Their result grows with every string they are given, and is checked once more when they return.
    checkOriginal(state, library, "format", CheckedArguments::AllTogetherForFormat);
    checkOriginal(state, library, "pack", CheckedArguments::AllTogether);
    const luaL_Reg bounded[] = {
        {"rep", boundedRep},       {"find", boundedFind}, {"match", boundedMatch},
        {"gmatch", boundedGmatch}, {"gsub", boundedGsub}, {nullptr, nullptr},
    };
    luaL_setfuncs(state, bounded, 0);
    lua_pop(state, 1);
}

void boundCollectGarbage(lua_State* state) {
    lua_getglobal(state, "collectgarbage");
    lua_pushcclosure(state, boundedCollectGarbage, 1);
    lua_setglobal(state, "collectgarbage");
}
