/*
 * Checks the pattern functions that scripts get (find, match, gsub and gmatch) by evaluating Lua
 * expressions and comparing their results as text. Each test gets a fresh state in which two Lua
 * helpers are defined first, because the expressions are evaluated through them. An expression's
 * values, or its error, come back as one string, so a table of source and expected text covers
 * results and failures alike. The chunks run directly on the state and not through callLuaGlobal,
 * so work that explodes has to be ended by the matcher's own step count.
 */
#include "lua_pattern_matcher.h"

#include "enemy/lua_binding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {
// A state with the script's libraries and show(...), which joins its arguments' texts with commas.
class PatternFunctions : public testing::Test {
protected:
    void SetUp() override {
        openLuaLibraries(lua.get(), {LuaLibrary::Base, LuaLibrary::Math, LuaLibrary::String});
        // In show, select('#', ...) also counts nil arguments, so a failed search reads "nil" and
        // not an empty text. The extra parentheses around select(i, ...) cut its result to one
        // value. In collect, the loop ends when the iterator's first value is nil, and a second
        // capture is added after a bar: "(%w+)=(%w+)" on "a=1, b=2" gives "[a|1][b|2]".
        ASSERT_EQ(luaL_dostring(lua.get(),
                                "function show(...)\n"
                                "  local text = ''\n"
                                "  for i = 1, select('#', ...) do\n"
                                "    text = text .. (i > 1 and ',' or '') .. tostring((select(i, ...)))\n"
                                "  end\n"
                                "  return text\n"
                                "end\n"
                                "function collect(iterator)\n"
                                "  local text = ''\n"
                                "  for first, second in iterator do\n"
                                "    text = text .. '[' .. first .. (second and '|' .. second or '') .. ']'\n"
                                "  end\n"
                                "  return text\n"
                                "end"),
                  LUA_OK);
    }

    // What show(expression) returns, run without a time budget, or the error's text.
    std::string shown(const std::string& expression) {
        // The expression is the last argument of show, so all its results are passed on:
        // find("hello", "(l)(l)") becomes "3,4,l,l". A syntax error in the expression takes the
        // same error path as a failing call.
        if (luaL_dostring(lua.get(), ("return show(" + expression + ")").c_str()) != LUA_OK) {
            // The text is copied before the stack is cleared, since Lua may free the string once
            // nothing refers to it. The error value must be a string or a number, as lua_tostring
            // gives null for other types.
            std::string error = lua_tostring(lua.get(), -1);
            lua_settop(lua.get(), 0);
            // The prefix keeps a failure apart from a normal result, so an unexpected error shows
            // its message in the failed comparison.
            return "error: " + error;
        }
        std::string text = lua_tostring(lua.get(), -1);
        // Emptying the stack lets one test run its whole table on the same state without values
        // piling up.
        lua_settop(lua.get(), 0);
        return text;
    }

    LuaState lua;
};

struct PatternCase {
    // Lua source, held in a raw literal so that escapes such as \0 reach Lua undecoded; a real
    // zero byte would cut the C string short.
    const char* expression;
    const char* expected;
};

// What Lua's own string library answers for each, down to the edge cases of sets, anchors and empty matches.
TEST_F(PatternFunctions, AnswerAsLuasOwnLibraryDoes) {
    // An empty match ends one before its start, so finding "" from 4 in "abc" gives 4,3. A
    // negative start counts from the end: -2 in "abcabc" is position 5, and the next c is at 6.
    // With gsub("abc", "b*", "-"), the matches are the empty one before a, the b, and the empty
    // one at the end; the empty one right after b is not counted, which makes 3. In gmatch a
    // leading ^ is an ordinary character.
    const PatternCase cases[] = {
        {R"lua(string.find("hello world", "o w"))lua", "5,7"},
        {R"lua(string.find("hello", "l+"))lua", "3,4"},
        {R"lua(string.find("hello", "xyz"))lua", "nil"},
        {R"lua(string.find("a.b", ".", 1, true))lua", "2,2"},
        {R"lua(string.find("a+b", "+", 1, true))lua", "2,2"},
        {R"lua(string.find("a\0b", "\0", 1, true))lua", "2,2"},
        {R"lua(string.find("abc", "b", -1))lua", "nil"},
        {R"lua(string.find("abcabc", "c", -2))lua", "6,6"},
        {R"lua(string.find("abc", "b", -10))lua", "2,2"},
        {R"lua(string.find("abc", "", 4))lua", "4,3"},
        {R"lua(string.find("abc", "", 10))lua", "nil"},
        {R"lua(string.find("aaa", "a-", 2))lua", "2,1"},
        {R"lua(string.find("hello", "(l)(l)"))lua", "3,4,l,l"},
        {R"lua(string.find("THE (quick) fox", "%f[%a]%a+", 5))lua", "6,10"},
        {R"lua(string.match("key = value", "(%w+)%s*=%s*(%w+)"))lua", "key,value"},
        {R"lua(string.match("  trim  ", "^%s*(.-)%s*$"))lua", "trim"},
        {R"lua(string.match("hello", "()ll()"))lua", "3,5"},
        {R"lua(string.match("THE (quick) fox", "%((%a+)%)"))lua", "quick"},
        {R"lua(string.match("f(a(b)c)d", "%b()"))lua", "(a(b)c)"},
        {R"lua(string.match("[[x]]", "%[(%b[])%]"))lua", "[x]"},
        {R"lua(string.match("xyzzy", "(z)%1"))lua", "z"},
        {R"lua(string.match("abc", "[^a]+"))lua", "bc"},
        {R"lua(string.match("a]b", "[]]"))lua", "]"},
        {R"lua(string.match("a-z", "[a%-]+"))lua", "a-"},
        {R"lua(string.match("Hi 42!", "[%d%u]+"))lua", "H"},
        {R"lua(string.match("aXb", "%U+"))lua", "a"},
        {R"lua(string.match("[x]", "[%[]"))lua", "["},
        {R"lua(string.match("2024-01-05", "(%d+)-(%d+)-(%d+)"))lua", "2024,01,05"},
        {R"lua(string.match("aaa", "a-b"))lua", "nil"},
        {R"lua(string.match("aaab", "a-b"))lua", "aaab"},
        {R"lua(string.match("b", "a?b"))lua", "b"},
        {R"lua(string.match("hello", "^e"))lua", "nil"},
        {R"lua(string.match("end$", "d%$$"))lua", "d$"},
        {R"lua(string.match("x$y", "$y"))lua", "$y"},
        {R"lua(string.match("  x", "^%s*$"))lua", "nil"},
        {R"lua(string.match("abc", "((a)(b))"))lua", "ab,a,b"},
        {R"lua(string.match("hello", "l*", 3))lua", "ll"},
        {R"lua(string.gsub("hello world", "(%w+)", "<%1>"))lua", "<hello> <world>,2"},
        {R"lua(string.gsub("abc", "", "-"))lua", "-a-b-c-,4"},
        {R"lua(string.gsub("abc", "b*", "-"))lua", "-a-c-,3"},
        {R"lua(string.gsub("hello world", "%w+", "%0 %0", 1))lua", "hello hello world,1"},
        {R"lua(string.gsub("$name is $age", "%$(%w+)", {name = "Ann", age = 7}))lua", "Ann is 7,2"},
        {R"lua(string.gsub("abc", "%w", function(c) if c == "b" then return false end return c:upper() end))lua",
         "AbC,3"},
        {R"lua(string.gsub("abc", "^a", "x"))lua", "xbc,1"},
        {R"lua(string.gsub("a,b", ",", "%%"))lua", "a%b,1"},
        {R"lua(string.gsub("hello", "l", "%1"))lua", "hello,2"},
        {R"lua(string.gsub("x()y", "()", "%1"))lua", "1x2(3)4y5,5"},
        {R"lua(string.gsub("one two", "(%w+) (%w+)", "%2 %1"))lua", "two one,1"},
        {R"lua(string.gsub("abc", "%w", "%0", 0))lua", "abc,0"},
        {R"lua(collect(("one two  three"):gmatch("%a+")))lua", "[one][two][three]"},
        {R"lua(collect(("abc"):gmatch("x*")))lua", "[][][][]"},
        {R"lua(collect(("a=1, b=2"):gmatch("(%w+)=(%w+)")))lua", "[a|1][b|2]"},
        {R"lua(collect(("abcabc"):gmatch("a", 2)))lua", "[a]"},
        {R"lua(collect(("a^b"):gmatch("^b")))lua", "[^b]"},
        {R"lua(collect(("ab"):gmatch("()")))lua", "[1][2][3]"},
    };
    for (const PatternCase& c : cases) {
        EXPECT_EQ(shown(c.expression), c.expected) << c.expression;
    }
}

// Malformed patterns and replacements fail with Lua's own messages.
TEST_F(PatternFunctions, MalformedPatternsAreErrors) {
    // Some errors appear only once matching gets that far: "(a)%1%2" on "aa" first matches %1
    // against the second a, then fails because there is no second capture. In a replacement
    // without captures, %1 still means the whole match, so %2 is the first invalid index. The 33
    // captures are one over Lua's usual 32, and the 250 optional items exceed the nesting limit of
    // 200.
    const PatternCase cases[] = {
        {R"lua(string.match("x", "%"))lua", "malformed pattern (ends with '%')"},
        {R"lua(string.match("x", "[a"))lua", "malformed pattern (missing ']')"},
        {R"lua(string.match("x", "[a%"))lua", "malformed pattern (missing ']')"},
        {R"lua(string.match("x", "("))lua", "unfinished capture"},
        {R"lua(string.match("x", ")"))lua", "invalid pattern capture"},
        {R"lua(string.match("x", "%1"))lua", "invalid capture index %1"},
        {R"lua(string.match("aa", "(a)%1%2"))lua", "invalid capture index %2"},
        {R"lua(string.match("x", "%f"))lua", "missing '[' after '%f' in pattern"},
        {R"lua(string.match("x", "%b"))lua", "malformed pattern (missing arguments to '%b')"},
        {R"lua(string.match("x", ("()"):rep(33)))lua", "too many captures"},
        {R"lua(string.gsub("x", "x", "%2"))lua", "invalid capture index %2"},
        {R"lua(string.gsub("x", "x", "%z"))lua", "invalid use of '%' in replacement string"},
        {R"lua(string.gsub("x", "x", "%"))lua", "invalid use of '%' in replacement string"},
        {R"lua(string.gsub("x", "x", {x = {}}))lua", "invalid replacement value (a table)"},
        {R"lua(string.gsub("x", "x", true))lua",
         "bad argument #3 to 'gsub' (string/function/table expected, got boolean)"},
        {R"lua(string.match(("a"):rep(250), ("a?"):rep(250)))lua", "pattern too complex (more than 200 nested items)"},
    };
    for (const PatternCase& c : cases) {
        // Only the end is compared, because the text starts with "error: " and Lua may put the
        // chunk's position before the message.
        EXPECT_THAT(shown(c.expression), testing::EndsWith(c.expected)) << c.expression;
    }
}

// Backtracking of exponential cost, and a plain search that compares a long needle at every position,
// end at the step limit even where no time budget watches the call.
TEST_F(PatternFunctions, StepLimitEndsWorkThatWouldTakeYears) {
    // Built from the constant, so the expected message follows a change of the limit.
    const std::string limit =
        "pattern too complex (more than " + std::to_string(kLuaPatternStepLimit) + " matching steps)";
    // Repeats stay at or below 100 so that the step limit is reached and not the nesting limit of
    // 200. Forty optional items before forty required ones match only when every optional item
    // takes nothing, the last of 2^40 choices. The plain search has 2^17 positions, each agreeing
    // for 2^17 bytes before the final b differs. In the gsub with an empty pattern, each %0 adds
    // nothing, so the result stays short and a length limit could not end it.
    for (const char* expression : {
             R"lua(string.find(("a"):rep(30), ("a*"):rep(20) .. "b"))lua",
             R"lua(string.find(("a"):rep(40), ("a?"):rep(40) .. ("a"):rep(40)))lua",
             R"lua(string.gsub(("a"):rep(1000), ("a-"):rep(10) .. "b", ""))lua",
             R"lua(string.find(("a"):rep(1 << 18), ("a"):rep(1 << 17) .. "b", 1, true))lua",
             R"lua(string.gsub(("a"):rep(1 << 17), "", ("%0"):rep(1 << 17)))lua",
             R"lua(collect(("a"):rep(100):gmatch(("a?"):rep(100) .. ("a"):rep(100))))lua",
         }) {
        // If the limit did not take effect, this would show as a hang and not as a failed
        // expectation.
        EXPECT_THAT(shown(expression), testing::EndsWith(limit)) << expression;
    }
}
}  // namespace
