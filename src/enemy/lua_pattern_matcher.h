#pragma once
// Lua's string patterns (character classes, sets, the quantifiers * + - ?, anchors, captures, %b, %f and
// back-references) matched by backtracking that counts its work. Every comparison, every character a
// quantifier or %b scans and every attempt at a position is a step, and one call of a string function may
// take kLuaPatternStepLimit of them: past that, or once the call's time budget is spent, matching fails
// with a Lua error. Lua's own matcher has no such count, and a pattern such as ("a*"):rep(20) .. "b"
// takes it exponential time in one C call, where the time budget's hook never runs.
//
// Errors are raised with luaL_error, which unwinds through the matcher's frames (by longjmp where Lua is
// built as C, running no destructors), so the matcher keeps nothing that needs one: its state is one
// plain record.
#include <lua.hpp>

#include <cstddef>

// Steps one string-function call may take: thirty-two per byte of the longest subject a script may give,
// room for any scan that is linear in the subject, far too few for backtracking of exponential cost.
inline constexpr long kLuaPatternStepLimit = 8L << 20;

// Captures one pattern may hold, as in Lua.
inline constexpr int kLuaPatternMaxCaptures = 32;

// Nesting of quantifiers and captures, which is the matcher's recursion depth, as in Lua.
inline constexpr int kLuaPatternMaxDepth = 200;

struct PatternCapture {
    const char* start = nullptr;
    std::ptrdiff_t length = 0;  // or kCaptureOpen, kCapturePosition
};

inline constexpr std::ptrdiff_t kCaptureOpen = -1;      // "(" seen, ")" not yet
inline constexpr std::ptrdiff_t kCapturePosition = -2;  // "()": the position only

// The matching of one pattern against one subject; steps are counted across all attempts of a call.
struct PatternMatch {
    lua_State* state = nullptr;
    const char* subjectBegin = nullptr;
    const char* subjectEnd = nullptr;
    const char* patternEnd = nullptr;
    long stepsLeft = kLuaPatternStepLimit;
    int depth = 0;
    int captureCount = 0;
    PatternCapture captures[kLuaPatternMaxCaptures];
};

// A match over the subject and pattern with the whole step allowance.
PatternMatch startPatternMatch(lua_State* state, const char* subject, std::size_t subjectLength, const char* pattern,
                               std::size_t patternLength);

// Counts steps of work; raises once the call has taken more than its allowance or its time budget.
void spendPatternSteps(PatternMatch& match, long steps);

// Where a match of the pattern (from `pattern` to match.patternEnd) starting at `subject` ends, or null.
// Forgets the captures of any earlier attempt first.
const char* matchPatternAt(PatternMatch& match, const char* subject, const char* pattern);

// Pushes capture `index` (the whole match from start to end when the pattern has no captures and index is
// 0); position captures are integers. Raises for an index the pattern does not have.
void pushPatternCapture(PatternMatch& match, int index, const char* start, const char* end);

// Pushes every capture, or the whole match when there are none and start is not null; returns the count.
int pushPatternCaptures(PatternMatch& match, const char* start, const char* end);

// Whether the pattern holds a character that means something in a pattern, so that a plain search will not do.
bool patternHasSpecials(const char* pattern, std::size_t length);

// Where the first occurrence of the needle in the haystack starts, or null; counts a step per byte compared.
const char* findPlainText(PatternMatch& match, const char* haystack, std::size_t haystackLength, const char* needle,
                          std::size_t needleLength);
