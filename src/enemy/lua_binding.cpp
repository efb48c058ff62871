#include "enemy/lua_binding.h"

#include "enemy/lua_budget.h"
#include "lua_string_library.h"

#include "core/file_reading.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>

namespace {
// Refuses any growth past the limit; Lua then collects its garbage, tries once more and raises
// "not enough memory". Shrinking and freeing always succeed, as Lua requires.
void* allocateWithinLimit(void* userData, void* block, size_t oldSize, size_t newSize) {
    auto* memory = static_cast<LuaMemory*>(userData);
    const size_t heldBytes = block != nullptr ? oldSize : 0;  // without a block, oldSize names a type
    if (newSize == 0) {
        std::free(block);
        memory->usedBytes -= heldBytes;
        return nullptr;
    }
    if (newSize > heldBytes && newSize - heldBytes > memory->limitBytes - memory->usedBytes) {
        return nullptr;
    }
    void* resized = std::realloc(block, newSize);
    if (resized != nullptr) {
        memory->usedBytes = memory->usedBytes - heldBytes + newSize;
    }
    return resized;
}

// The message of the error value on top of the stack, numbers counting as text as lua_tostring has it,
// cut to kLuaErrorTextBytes at a character boundary with "…" marking the cut.
std::string errorMessageOnTop(lua_State* state) {
    size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    if (text == nullptr) {
        return kLuaPanicMessage;
    }
    if (length <= kLuaErrorTextBytes) {
        return std::string(text, length);
    }
    size_t cut = kLuaErrorTextBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;  // not inside a UTF-8 sequence
    }
    return std::string(text, cut) + "\u2026";
}

// Runs a protected call of the function below its `argumentCount` arguments and raises its error
// after the stack has been restored to `top`.
void callProtected(lua_State* state, int argumentCount, int resultCount, int top) {
    const LuaBudgetScope scope;
    const LuaBudgetedCall budgeted(state);
    if (lua_pcall(state, argumentCount, resultCount, 0) != LUA_OK) {
        std::string message = errorMessageOnTop(state);
        lua_settop(state, top);
        throw LuaError(message);
    }
}

int raiseFromPanic(lua_State* state) {
    std::string message = errorMessageOnTop(state);
    lua_settop(state, 0);
    throw LuaError(message);
}

struct HostFunctionBinding {
    LuaHostFunction function;
    void* context;
};

int callHostFunction(lua_State* state) {
    const auto* binding = static_cast<const HostFunctionBinding*>(lua_touserdata(state, lua_upvalueindex(1)));
    std::string failure;
    try {
        return binding->function(state, binding->context);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // Raised outside the handler: Lua's own unwinding must not meet a live C++ exception.
    lua_pushlstring(state, failure.data(), failure.size());
    return lua_error(state);
}

// load(chunk, name, mode, env) for a text chunk given as a string: Lua does not check precompiled chunks,
// and a damaged one can crash the host; a reader function would be read without the string limit.
int loadTextChunk(lua_State* state) {
    luaL_argexpected(state, lua_type(state, 1) == LUA_TSTRING, 1, "string");
    checkLuaStringArgument(state, 1, kLuaChunkLimitBytes);
    if (lua_gettop(state) < 3) {
        lua_settop(state, 3);  // an absent env must stay absent, so only up to the mode
    }
    lua_pushliteral(state, "t");
    lua_replace(state, 3);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

// setmetatable(table, metatable) refusing a metatable with a __gc field. Finalizers run inside the
// collector, where Lua runs no hooks and so the time budget cannot stop an endless one; an object
// whose metatable had no __gc when it was set is never finalized, even if the field is added later.
int setMetatableWithoutFinalizer(lua_State* state) {
    if (lua_type(state, 2) == LUA_TTABLE) {
        lua_pushliteral(state, "__gc");
        const bool finalizer = lua_rawget(state, 2) != LUA_TNIL;
        lua_pop(state, 1);
        if (finalizer) {
            return luaL_error(state, "finalizers (__gc) are not allowed");
        }
    }
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

void openGuardedBaseLibrary(lua_State* state) {
    luaL_requiref(state, LUA_GNAME, luaopen_base, 1);
    lua_getglobal(state, "load");
    lua_pushcclosure(state, loadTextChunk, 1);
    lua_setglobal(state, "load");
    // A script reads no files: a FIFO or a device would block the game, another file leak into the log.
    lua_pushnil(state);
    lua_setglobal(state, "loadfile");
    lua_pushnil(state);
    lua_setglobal(state, "dofile");
    boundCollectGarbage(state);
    lua_getglobal(state, "setmetatable");
    lua_pushcclosure(state, setMetatableWithoutFinalizer, 1);
    lua_setglobal(state, "setmetatable");
}

int openLibrariesInside(lua_State* state) {
    const int count = static_cast<int>(lua_tointeger(state, 1));
    for (int i = 0; i < count; ++i) {
        switch (static_cast<LuaLibrary>(lua_tointeger(state, 2 + i))) {
            case LuaLibrary::Base: openGuardedBaseLibrary(state); break;
            case LuaLibrary::Math: luaL_requiref(state, LUA_MATHLIBNAME, luaopen_math, 1); break;
            case LuaLibrary::String:
                luaL_requiref(state, LUA_STRLIBNAME, luaopen_string, 1);
                boundStringLibrary(state);
                break;
        }
        lua_pop(state, 1);
    }
    return 0;
}

int setHostFunctionInside(lua_State* state) {
    const auto* name = static_cast<const char*>(lua_touserdata(state, 1));
    const auto* source = static_cast<const HostFunctionBinding*>(lua_touserdata(state, 2));
    auto* binding = static_cast<HostFunctionBinding*>(lua_newuserdatauv(state, sizeof(HostFunctionBinding), 0));
    *binding = *source;
    lua_pushcclosure(state, callHostFunction, 1);
    lua_setglobal(state, name);
    return 0;
}

// Looks the global up inside the protected call, so that a metamethod on the globals cannot raise
// outside one; returns whether it was found.
int callGlobalInside(lua_State* state) {
    const auto* name = static_cast<const char*>(lua_touserdata(state, 1));
    if (lua_getglobal(state, name) == LUA_TNIL) {
        lua_pushboolean(state, 0);
        return 1;
    }
    lua_replace(state, 1);
    lua_call(state, lua_gettop(state) - 1, 0);
    lua_pushboolean(state, 1);
    return 1;
}
}  // namespace

LuaState::LuaState() : state(lua_newstate(allocateWithinLimit, &memory)) {
    if (state == nullptr) {
        throw LuaError("not enough memory");
    }
    lua_atpanic(state, raiseFromPanic);
}

LuaState::~LuaState() { close(); }

void LuaState::close() {
    if (state != nullptr) {
        lua_close(state);
        state = nullptr;
    }
}

void openLuaLibraries(lua_State* state, std::initializer_list<LuaLibrary> libraries) {
    const int top = lua_gettop(state);
    lua_pushcfunction(state, openLibrariesInside);
    lua_pushinteger(state, static_cast<lua_Integer>(libraries.size()));
    for (LuaLibrary library : libraries) {
        lua_pushinteger(state, static_cast<lua_Integer>(library));
    }
    callProtected(state, static_cast<int>(libraries.size()) + 1, 0, top);
}

void setLuaHostFunction(lua_State* state, const char* name, LuaHostFunction function, void* context) {
    const int top = lua_gettop(state);
    HostFunctionBinding binding{function, context};
    lua_pushcfunction(state, setHostFunctionInside);
    lua_pushlightuserdata(state, const_cast<char*>(name));
    lua_pushlightuserdata(state, &binding);
    callProtected(state, 2, 0, top);
}

void runLuaFile(lua_State* state, const std::string& path) {
    // Read by the game's one file reader, which refuses pipes, devices and oversized files without blocking.
    const FileContents contents = readFileContents(path, kTextFileRules);
    if (!contents.ok()) {
        throw LuaError("cannot open " + path + ": " + contents.failure);
    }
    // As Lua's own file loader does: a first line starting with '#' (a "#!" line) is skipped, its line end kept.
    std::string_view text = contents.bytes;
    if (text.starts_with('#')) {
        const std::size_t lineEnd = text.find('\n');
        text = lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd);
    }
    const std::string chunkName = "@" + path;
    const int top = lua_gettop(state);
    if (luaL_loadbufferx(state, text.data(), text.size(), chunkName.c_str(), "t") != LUA_OK) {
        std::string message = errorMessageOnTop(state);
        lua_settop(state, top);
        throw LuaError(message);
    }
    callProtected(state, 0, LUA_MULTRET, top);
    lua_settop(state, top);
}

bool callLuaGlobal(lua_State* state, const char* name, std::initializer_list<double> arguments) {
    const int top = lua_gettop(state);
    lua_pushcfunction(state, callGlobalInside);
    lua_pushlightuserdata(state, const_cast<char*>(name));
    for (double argument : arguments) {
        lua_pushnumber(state, argument);
    }
    callProtected(state, static_cast<int>(arguments.size()) + 1, 1, top);
    const bool found = lua_toboolean(state, -1) != 0;
    lua_settop(state, top);
    return found;
}
