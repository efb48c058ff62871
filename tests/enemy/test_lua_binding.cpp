#include "enemy/lua_binding.h"

#include "enemy/lua_call_error.h"
#include "enemy/script_folder.h"

#include "support/special_paths.h"
#include "support/temporary_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {
using testing::MatchesRegex;
using testing::StartsWith;

// A state with the three libraries and `code` run as its top-level chunk.
class LuaBinding : public testing::Test {
protected:
    void run(const std::string& code) {
        ASSERT_EQ(luaL_loadstring(lua.get(), code.c_str()), LUA_OK);
        ASSERT_EQ(lua_pcall(lua.get(), 0, 0, 0), LUA_OK);
    }
    void SetUp() override { openLuaLibraries(lua.get(), {LuaLibrary::Base, LuaLibrary::Math, LuaLibrary::String}); }

    // The global `name` as text, or "nil".
    std::string global(const char* name) {
        lua_getglobal(lua.get(), name);
        std::string text = luaL_tolstring(lua.get(), -1, nullptr);
        lua_pop(lua.get(), 2);
        return text;
    }

    // The text of the LuaError that calling the global with the arguments 1 and 2 raises, or "".
    std::string errorOfCalling(const char* name) { return ::errorOfCalling(lua.get(), name, {1.0, 2.0}); }

    LuaState lua;
};

TEST_F(LuaBinding, OnlyBaseMathAndStringAreOpen) {
    run("result = (io == nil and os == nil and table == nil and package == nil and debug == nil "
        "and coroutine == nil and utf8 == nil and math.sqrt ~= nil and string.format ~= nil and print ~= nil)");
    lua_getglobal(lua.get(), "result");
    EXPECT_TRUE(lua_toboolean(lua.get(), -1));
}

TEST_F(LuaBinding, ErrorsCarryTheLuaMessageAfterAFixedPrefix) {
    run("function fails() error('boom') end\n"
        "function fails_with_table() error({}) end\n"
        "function fails_with_number() error(42) end\n"
        "not_callable = 5");
    const struct {
        const char* name;
        const char* pattern;
    } cases[] = {
        {"fails", "lua: error: .*:1: boom"},
        {"fails_with_table", "lua: error: An unexpected error occurred and panic has been invoked"},
        {"fails_with_number", "lua: error: 42"},
        {"not_callable", "lua: error: attempt to call a number value"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(errorOfCalling(c.name), MatchesRegex(c.pattern)) << c.name;
    }
}

TEST_F(LuaBinding, MissingGlobalIsNotCalled) {
    EXPECT_FALSE(callLuaGlobal(lua.get(), "Update_enemy", {1.0}));
}

TEST_F(LuaBinding, CallPassesNumbersAndLeavesTheStackAsItWas) {
    run("function add(a, b, c) total = a + b + c; return 1, 2, 3 end\n"
        "function fails() error('boom') end");
    lua_pushinteger(lua.get(), 7);
    EXPECT_TRUE(callLuaGlobal(lua.get(), "add", {1.5, 2.0, 3.0}));
    EXPECT_EQ(lua_gettop(lua.get()), 1);
    EXPECT_THROW(callLuaGlobal(lua.get(), "fails", {}), LuaError);
    EXPECT_EQ(lua_gettop(lua.get()), 1);
    lua_getglobal(lua.get(), "total");
    EXPECT_DOUBLE_EQ(lua_tonumber(lua.get(), -1), 6.5);
}

// Errors thrown out of unprotected calls break a state after a few hundred; protected ones do not.
TEST_F(LuaBinding, ThousandsOfFailingCallsLeaveTheStateHealthy) {
    run("function fails() error('boom') end\nfunction works(a) result = a end");
    for (int i = 0; i < 5000; ++i) {
        ASSERT_THROW(callLuaGlobal(lua.get(), "fails", {}), LuaError);
    }
    EXPECT_TRUE(callLuaGlobal(lua.get(), "works", {4.0}));
    lua_getglobal(lua.get(), "result");
    EXPECT_DOUBLE_EQ(lua_tonumber(lua.get(), -1), 4.0);
}

int storeFirstArgument(lua_State* state, void* context) {
    *static_cast<double*>(context) = lua_tonumber(state, 1);
    return 0;
}

int throwFromHost(lua_State*, void*) { throw std::runtime_error("host refused"); }

TEST_F(LuaBinding, HostFunctionReceivesItsContext) {
    double stored = 0.0;
    setLuaHostFunction(lua.get(), "store", storeFirstArgument, &stored);
    run("function go(value) store(value * 2) end");
    callLuaGlobal(lua.get(), "go", {21.0});
    EXPECT_DOUBLE_EQ(stored, 42.0);
}

TEST_F(LuaBinding, HostExceptionBecomesALuaError) {
    setLuaHostFunction(lua.get(), "refuse", throwFromHost, nullptr);
    run("function go() refuse() end\n"
        "function catch() local ok, message = pcall(refuse); caught = message end");
    EXPECT_EQ(errorOfCalling("go"), "lua: error: host refused");
    callLuaGlobal(lua.get(), "catch", {});
    lua_getglobal(lua.get(), "caught");
    EXPECT_STREQ(lua_tostring(lua.get(), -1), "host refused");
}

TEST_F(LuaBinding, MissingFileRaisesTheOpenError) {
    try {
        runLuaFile(lua.get(), "no/such/file.lua");
        FAIL() << "no error raised";
    } catch (const LuaError& error) {
        EXPECT_THAT(error.what(), StartsWith("lua: error: cannot open no/such/file.lua"));
    }
    EXPECT_EQ(lua_gettop(lua.get()), 0);
}

// A script path that names a pipe, a device or a folder is refused at once with its reason; nothing of it runs.
TEST_F(LuaBinding, ASpecialFileIsRefusedWithItsReason) {
    const SpecialPaths special("ran = true\n");
    for (const SpecialPath& path : special.all()) {
        try {
            runLuaFile(lua.get(), path.path.string());
            ADD_FAILURE() << path.what << ": no error raised";
        } catch (const LuaError& error) {
            EXPECT_EQ(std::string(error.what()), "lua: error: cannot open " + path.path.string() + ": " + path.refusal)
                << path.what;
        }
    }
    lua_getglobal(lua.get(), "ran");
    EXPECT_TRUE(lua_isnil(lua.get(), -1));
}

// As with Lua's own loader, a "#!" first line is skipped and the line numbers stay those of the file.
TEST_F(LuaBinding, AFirstLineStartingWithAHashIsSkipped) {
    const TemporaryFolder folder;
    const std::string path = folder.write("script.lua", "#!/usr/bin/lua\nerror('second')\n").string();
    try {
        runLuaFile(lua.get(), path);
        FAIL() << "no error raised";
    } catch (const LuaError& error) {
        EXPECT_EQ(std::string(error.what()), "lua: error: " + path + ":2: second");
    }
}
}  // namespace

namespace {
// A script reads no files, and load takes text from strings only: Lua does not check precompiled
// chunks. Text still loads as before, with or without an environment of its own.
TEST_F(LuaBinding, ScriptsLoadTextFromStringsOnly) {
    run("binary = string.dump(function() return 1 end)\n"
        "loaded, loadError = load(binary)\n"
        "loadedAsBinary, binaryModeError = load(binary, 'chunk', 'b')\n"
        "fromReader, readerError = pcall(load, function() return nil end)\n"
        "text = load('return print')() == print\n"
        "withEnvironment = load('return x', 'chunk', 'bt', {x = 3})()\n"
        "noFiles = loadfile == nil and dofile == nil");
    for (const char* name : {"loaded", "loadedAsBinary", "fromReader"}) {
        EXPECT_THAT(global(name), testing::AnyOf("nil", "false")) << name;
    }
    for (const char* name : {"loadError", "binaryModeError"}) {
        EXPECT_THAT(global(name), testing::HasSubstr("attempt to load a binary chunk (mode is 't')")) << name;
    }
    EXPECT_THAT(global("readerError"), testing::HasSubstr("string expected, got function"));
    EXPECT_EQ(global("text"), "true");
    EXPECT_EQ(global("withEnvironment"), "3");
    EXPECT_EQ(global("noFiles"), "true");
}

// No finalizer can be set, so none can run endlessly inside the collector, where no hook stops it.
TEST_F(LuaBinding, FinalizersAreRefused) {
    run("endless = {__gc = function() while true do end end}\n"
        "refused, refusal = pcall(setmetatable, {}, endless)\n"
        "placeholder = pcall(setmetatable, {}, {__gc = true})\n"
        "plain = {}\n"
        "kept = setmetatable(plain, {__index = {answer = 42}}) == plain and plain.answer\n"
        "later = setmetatable({}, {})\n"
        "getmetatable(later).__gc = endless.__gc\n"
        "later = nil");
    lua_gc(lua.get(), LUA_GCCOLLECT);
    EXPECT_EQ(global("refused"), "false");
    EXPECT_THAT(global("refusal"), testing::HasSubstr("finalizers (__gc) are not allowed"));
    EXPECT_EQ(global("placeholder"), "false");
    EXPECT_EQ(global("kept"), "42");
}

// The allocator's count goes back down as memory is collected, so it measures what the state holds.
TEST_F(LuaBinding, MemoryInUseFollowsWhatTheStateHolds) {
    const std::size_t fresh = lua.memoryInUseBytes();
    EXPECT_GT(fresh, 0u);
    run("local quarter = string.rep(' ', 1 << 18)\nhoard = quarter .. quarter .. quarter .. quarter");
    EXPECT_GT(lua.memoryInUseBytes(), fresh + (1u << 20));
    run("hoard = nil");
    lua_gc(lua.get(), LUA_GCCOLLECT);
    EXPECT_LT(lua.memoryInUseBytes(), fresh + (64u << 10));
    lua.close();
    EXPECT_EQ(lua.memoryInUseBytes(), 0u);
    EXPECT_EQ(lua.get(), nullptr);
}
}  // namespace
