/*
 * Matches Lua patterns against byte strings by backtracking, and searches for plain text under the
 * same limits. A caller builds a PatternMatch with startPatternMatch, tries start positions with
 * matchPatternAt and pushes the captures of a success before the next try, which clears them.
 * matchFrom walks the pattern and hands choices to helpers that match the whole rest of it through
 * matchNested, so a returned pointer is the end of the entire match and null means backtrack.
 * Malformed patterns and spent limits leave through a Lua error instead. The step allowance lives
 * in the PatternMatch and is not refilled between tries.
 */
#include "lua_pattern_matcher.h"

#include "enemy/lua_budget.h"

#include <cctype>
#include <cstring>

namespace {
constexpr char kEscape = '%';

// The ctype functions are defined only for unsigned char values and EOF, so a plain char that may
// be negative must not reach them. Set ranges rely on the same unsigned order.
unsigned char byteAt(const char* position) { return static_cast<unsigned char>(*position); }

// Whether c belongs to the class named by the letter after '%'; an upper-case letter is the complement,
// and any other character stands for itself.
bool inNamedClass(unsigned char c, unsigned char letter) {
    bool member = false;
    // Folding the case lets one label serve both forms; the return below applies the complement.
    // For "%D" and '7' the label 'd' gives true, which the upper-case letter turns into false.
    switch (std::tolower(letter)) {
        case 'a': member = std::isalpha(c) != 0; break;
        case 'c': member = std::iscntrl(c) != 0; break;
        case 'd': member = std::isdigit(c) != 0; break;
        case 'g': member = std::isgraph(c) != 0; break;
        case 'l': member = std::islower(c) != 0; break;
        case 'p': member = std::ispunct(c) != 0; break;
        case 's': member = std::isspace(c) != 0; break;
        case 'u': member = std::isupper(c) != 0; break;
        case 'w': member = std::isalnum(c) != 0; break;
        case 'x': member = std::isxdigit(c) != 0; break;
        case 'z': member = c == 0; break;  // kept from older Lua, as Lua 5.4 keeps it
        // Returns before the complement step, so an escaped upper-case letter that names no class
        // still matches itself.
        default: return letter == c;
    }
    return std::isupper(letter) != 0 ? !member : member;
}

// One past the end of the single-character class starting at `item` ("x", "%x", "." or a set "[...]").
const char* classEnd(PatternMatch& match, const char* item) {
    const char* end = match.patternEnd;
    if (*item == kEscape) {
        if (item + 1 == end) {
            luaL_error(match.state, "malformed pattern (ends with '%%')");
        }
        return item + 2;
    }
    if (*item != '[') {
        return item + 1;
    }
    const char* position = item + 1;
    if (position < end && *position == '^') {
        ++position;
    }
    // The first character of a set never closes it, so "[]]" and "[^]]" hold ']'.
    do {
        // The loop condition also repeats at the pattern's end, so an unclosed set arrives here
        // and raises the error instead of reading a byte past the pattern.
        if (position >= end) {
            luaL_error(match.state, "malformed pattern (missing ']')");
        }
        // An escaped character is skipped as a pair, so the first ']' in "[%]]" does not close the
        // set.
        if (*position == kEscape) {
            ++position;
            if (position >= end) {
                luaL_error(match.state, "malformed pattern (missing ']')");
            }
        }
        ++position;
    } while (position >= end || *position != ']');
    spendPatternSteps(match, position - item);
    return position + 1;
}

// Whether c is in the set from '[' at `set` to its closing ']' at `closing`.
bool inSet(PatternMatch& match, unsigned char c, const char* set, const char* closing) {
    const char* position = set + 1;
    const bool complement = *position == '^';
    if (complement) {
        ++position;
    }
    // Charged for the full set before the scan, even if an early item decides, because a long set
    // may be scanned again for each subject character.
    spendPatternSteps(match, closing - position);
    for (; position < closing; ++position) {
        if (*position == kEscape) {
            ++position;
            if (inNamedClass(c, byteAt(position))) {
                return !complement;
            }
        } else if (position + 2 < closing && position[1] == '-') {
            // Both ends belong to the range. A '-' just before the closing bracket makes none: in
            // "[a-]" position + 2 is the bracket itself, so 'a' and '-' are compared as single
            // characters.
            if (byteAt(position) <= c && c <= byteAt(position + 2)) {
                return !complement;
            }
            // Together with the loop's own increment this passes all three characters of a range
            // such as "a-z".
            position += 2;
        } else if (byteAt(position) == c) {
            return !complement;
        }
    }
    return complement;
}

// Whether the subject character at `subject` exists and is in the class from `item` to `itemEnd`.
bool classMatches(PatternMatch& match, const char* subject, const char* item, const char* itemEnd) {
    // At the subject's end nothing matches, not even '.' or a complemented set. The repetition
    // loops rely on this to stop.
    if (subject >= match.subjectEnd) {
        return false;
    }
    const unsigned char c = byteAt(subject);
    switch (*item) {
        case '.': return true;
        case kEscape: return inNamedClass(c, byteAt(item + 1));
        case '[': return inSet(match, c, item, itemEnd - 1);
        default: return byteAt(item) == c;
    }
}

// Declared ahead because matchNested and the helpers below recurse into it.
const char* matchFrom(PatternMatch& match, const char* subject, const char* pattern);

// The rest of the pattern after one level more of nesting, which is bounded like Lua's.
const char* matchNested(PatternMatch& match, const char* subject, const char* pattern) {
    // Each level uses C stack, so the depth must be bounded. The error skips the decrement below,
    // which does no harm since matchPatternAt sets the depth back to 0.
    if (++match.depth > kLuaPatternMaxDepth) {
        luaL_error(match.state, "pattern too complex (more than %d nested items)", kLuaPatternMaxDepth);
    }
    const char* end = matchFrom(match, subject, pattern);
    --match.depth;
    return end;
}

// As many repetitions of the class as the subject has, then fewer, until the rest of the pattern matches.
const char* matchLongest(PatternMatch& match, const char* subject, const char* item, const char* itemEnd) {
    std::ptrdiff_t count = 0;
    while (classMatches(match, subject + count, item, itemEnd)) {
        ++count;
    }
    spendPatternSteps(match, count);
    // Zero repetitions are tried last. For "a*ab" on "aaab" the count starts at 3, where "ab"
    // fails against "b"; at 2 it matches and the end is offset 4.
    for (; count >= 0; --count) {
        if (const char* end = matchNested(match, subject + count, itemEnd + 1)) {
            return end;
        }
    }
    return nullptr;
}

// As few repetitions of the class as the rest of the pattern allows.
const char* matchShortest(PatternMatch& match, const char* subject, const char* item, const char* itemEnd) {
    for (;;) {
        // The rest is tried before another character is taken, and each round is charged by the
        // matchFrom it enters.
        if (const char* end = matchNested(match, subject, itemEnd + 1)) {
            return end;
        }
        if (!classMatches(match, subject, item, itemEnd)) {
            return nullptr;
        }
        ++subject;
    }
}

const char* matchOpeningCapture(PatternMatch& match, const char* subject, const char* pattern, std::ptrdiff_t length) {
    if (match.captureCount >= kLuaPatternMaxCaptures) {
        luaL_error(match.state, "too many captures");
    }
    // The slot must be filled before the recursion, because the matching ')' is met inside it and
    // looks for an open capture.
    match.captures[match.captureCount] = {subject, length};
    ++match.captureCount;
    const char* end = matchNested(match, subject, pattern);
    if (end == nullptr) {
        // Gives the slot back, so that an alternative tried after backtracking numbers its
        // captures as if this one had never begun.
        --match.captureCount;
    }
    return end;
}

// Closes the most recently opened capture that is still open: in "((a)b)" the first ')' closes
// slot 1 and the second, finding that closed, closes slot 0.
const char* matchClosingCapture(PatternMatch& match, const char* subject, const char* pattern) {
    int open = match.captureCount - 1;
    while (open >= 0 && match.captures[open].length != kCaptureOpen) {
        --open;
    }
    if (open < 0) {
        luaL_error(match.state, "invalid pattern capture");
    }
    match.captures[open].length = subject - match.captures[open].start;
    const char* end = matchNested(match, subject, pattern);
    if (end == nullptr) {
        // Reopened so that a shorter or longer try can close it again. With "(a*)a" on "aa" the
        // capture first closes at length 2, the final 'a' fails, and it then closes at length 1.
        match.captures[open].length = kCaptureOpen;
    }
    return end;
}

// "%bxy" at `pair` (the x): a balanced run from an x to its matching y.
const char* matchBalanced(PatternMatch& match, const char* subject, const char* pair) {
    if (pair + 1 >= match.patternEnd) {
        luaL_error(match.state, "malformed pattern (missing arguments to '%%b')");
    }
    if (subject >= match.subjectEnd || *subject != pair[0]) {
        return nullptr;
    }
    int open = 1;
    for (const char* position = subject + 1; position < match.subjectEnd; ++position) {
        // The closing character is tested first, so with equal delimiters, as in "%b''", the next
        // quote ends the run instead of nesting. For "%b()" on "(a(b)c)" the count goes 1, 2, 1,
        // 0.
        if (*position == pair[1]) {
            if (--open == 0) {
                spendPatternSteps(match, position - subject);
                return position + 1;
            }
        } else if (*position == pair[0]) {
            ++open;
        }
    }
    // A failed scan is charged too, since a search may repeat it from many start positions.
    spendPatternSteps(match, match.subjectEnd - subject);
    return nullptr;
}

// "%1" to "%9": the text of a closed capture again.
const char* matchBackReference(PatternMatch& match, const char* subject, unsigned char digit) {
    const int index = digit - '1';
    // The range is checked before the slot is read; "%0" gives index -1 and is refused here.
    if (index < 0 || index >= match.captureCount || match.captures[index].length == kCaptureOpen) {
        luaL_error(match.state, "invalid capture index %%%d", index + 1);
    }
    const PatternCapture& capture = match.captures[index];
    if (capture.length == kCapturePosition) {
        return nullptr;  // a position is no text
    }
    const auto length = static_cast<std::size_t>(capture.length);
    spendPatternSteps(match, capture.length);
    // The length test comes first, which keeps memcmp from reading past the subject's end.
    if (static_cast<std::size_t>(match.subjectEnd - subject) < length ||
        std::memcmp(capture.start, subject, length) != 0) {
        return nullptr;
    }
    return subject + length;
}

// The subject character before `subject` and at it, '\0' beyond either end, as "%f" sees them.
unsigned char charBefore(const PatternMatch& match, const char* subject) {
    return subject == match.subjectBegin ? '\0' : byteAt(subject - 1);
}
unsigned char charAt(const PatternMatch& match, const char* subject) {
    return subject == match.subjectEnd ? '\0' : byteAt(subject);
}

// Items that need no choice advance in this loop; each choice (a quantifier, a capture) recurses once.
const char* matchFrom(PatternMatch& match, const char* subject, const char* pattern) {
    for (;;) {
        // Each item costs at least one step, so each pass of this loop also polls the time budget.
        spendPatternSteps(match, 1);
        if (pattern == match.patternEnd) {
            return subject;
        }
        switch (*pattern) {
            case '(':
                // "()" is taken whole here, so its ')' never reaches matchClosingCapture.
                if (pattern + 1 < match.patternEnd && pattern[1] == ')') {
                    return matchOpeningCapture(match, subject, pattern + 2, kCapturePosition);
                }
                return matchOpeningCapture(match, subject, pattern + 1, kCaptureOpen);
            case ')': return matchClosingCapture(match, subject, pattern + 1);
            case '$':
                if (pattern + 1 == match.patternEnd) {
                    return subject == match.subjectEnd ? subject : nullptr;
                }
                break;  // elsewhere a '$' is itself
            case kEscape:
                if (pattern + 1 < match.patternEnd && pattern[1] == 'b') {
                    subject = matchBalanced(match, subject, pattern + 2);
                    if (subject == nullptr) {
                        return nullptr;
                    }
                    // matchBalanced has already raised an error if x or y is missing, so skipping
                    // the four characters of "%bxy" stays within the pattern.
                    pattern += 4;
                    continue;
                }
                if (pattern + 1 < match.patternEnd && pattern[1] == 'f') {
                    pattern += 2;
                    if (pattern == match.patternEnd || *pattern != '[') {
                        luaL_error(match.state, "missing '[' after '%%f' in pattern");
                    }
                    const char* setEnd = classEnd(match, pattern);
                    // A frontier needs the previous character outside the set and the current one
                    // inside it. It consumes nothing: "%f[%w]" matches at the start of "THE",
                    // where '\0' counts as the previous character, and leaves the subject on 'T'.
                    if (inSet(match, charBefore(match, subject), pattern, setEnd - 1) ||
                        !inSet(match, charAt(match, subject), pattern, setEnd - 1)) {
                        return nullptr;
                    }
                    pattern = setEnd;
                    continue;
                }
                if (pattern + 1 < match.patternEnd && std::isdigit(byteAt(pattern + 1)) != 0) {
                    subject = matchBackReference(match, subject, byteAt(pattern + 1));
                    if (subject == nullptr) {
                        return nullptr;
                    }
                    pattern += 2;
                    continue;
                }
                break;
            default: break;
        }
        const char* itemEnd = classEnd(match, pattern);
        // '\0' stands for no quantifier at the pattern's end. A real zero byte there also takes
        // the default branch and is then matched as the next item.
        const char quantifier = itemEnd < match.patternEnd ? *itemEnd : '\0';
        // '+' is left out because it needs at least one repetition and must fail here instead of
        // being skipped.
        if ((quantifier == '*' || quantifier == '?' || quantifier == '-') &&
            !classMatches(match, subject, pattern, itemEnd)) {
            pattern = itemEnd + 1;  // no repetition is the only choice, so no nesting
            continue;
        }
        switch (quantifier) {
            case '?':
                if (classMatches(match, subject, pattern, itemEnd)) {
                    if (const char* end = matchNested(match, subject + 1, itemEnd + 1)) {
                        return end;
                    }
                }
                pattern = itemEnd + 1;
                continue;
            case '+':
                return classMatches(match, subject, pattern, itemEnd)
                           ? matchLongest(match, subject + 1, pattern, itemEnd)
                           : nullptr;
            case '*': return matchLongest(match, subject, pattern, itemEnd);
            case '-': return matchShortest(match, subject, pattern, itemEnd);
            default:
                if (!classMatches(match, subject, pattern, itemEnd)) {
                    return nullptr;
                }
                // Plain items advance without recursion, so a long literal pattern uses no nesting
                // depth.
                ++subject;
                pattern = itemEnd;
                continue;
        }
    }
}
}  // namespace

// Only pointers are kept, so the subject and pattern bytes must stay alive and in place for as
// long as the match is used.
PatternMatch startPatternMatch(lua_State* state, const char* subject, std::size_t subjectLength, const char* pattern,
                               std::size_t patternLength) {
    PatternMatch match;
    match.state = state;
    match.subjectBegin = subject;
    match.subjectEnd = subject + subjectLength;
    match.patternEnd = pattern + patternLength;
    return match;
}

// Callers charge bulk work in one sum, and using exactly the last step is still allowed. The time
// check is needed besides the step count because no Lua hook can run while the matcher works.
// Neither error returns to the caller.
void spendPatternSteps(PatternMatch& match, long steps) {
    match.stepsLeft -= steps;
    if (match.stepsLeft < 0) {
        luaL_error(match.state, "pattern too complex (more than %d matching steps)",
                   static_cast<int>(kLuaPatternStepLimit));
    }
    if (luaCallBudgetSpent()) {
        raiseLuaBudgetSpent(match.state);
    }
}

// A '^' has no special meaning here and would be compared as an ordinary character, so a caller
// that wants an anchor passes the pattern after it.
const char* matchPatternAt(PatternMatch& match, const char* subject, const char* pattern) {
    match.captureCount = 0;
    match.depth = 0;
    return matchFrom(match, subject, pattern);
}

void pushPatternCapture(PatternMatch& match, int index, const char* start, const char* end) {
    if (index >= match.captureCount) {
        // Without captures, index 0 means the whole match from start to end; any other missing
        // index, or a null start, is an error.
        if (index != 0 || start == nullptr) {
            luaL_error(match.state, "invalid capture index %%%d", index + 1);
        }
        lua_pushlstring(match.state, start, static_cast<std::size_t>(end - start));
        return;
    }
    const PatternCapture& capture = match.captures[index];
    // A pattern such as "(a" can match to its end with the capture still open; the mistake shows
    // up only when the capture is pushed.
    if (capture.length == kCaptureOpen) {
        luaL_error(match.state, "unfinished capture");
    }
    if (capture.length == kCapturePosition) {
        // Lua positions count from 1, so a position capture at offset 3 pushes 4.
        lua_pushinteger(match.state, capture.start - match.subjectBegin + 1);
        return;
    }
    lua_pushlstring(match.state, capture.start, static_cast<std::size_t>(capture.length));
}

int pushPatternCaptures(PatternMatch& match, const char* start, const char* end) {
    // A null start asks for explicit captures alone, and then a pattern without any pushes
    // nothing.
    const int count = match.captureCount == 0 && start != nullptr ? 1 : match.captureCount;
    luaL_checkstack(match.state, count, "too many captures");
    for (int index = 0; index < count; ++index) {
        pushPatternCapture(match, index, start, end);
    }
    return count;
}

bool patternHasSpecials(const char* pattern, std::size_t length) {
    constexpr const char kSpecials[] = "^$*+?.([%-";
    for (std::size_t i = 0; i < length; ++i) {
        // The terminating zero is excluded from the list, so a zero byte in the pattern is not
        // special.
        if (std::memchr(kSpecials, pattern[i], sizeof(kSpecials) - 1) != nullptr) {
            return true;
        }
    }
    return false;
}

const char* findPlainText(PatternMatch& match, const char* haystack, std::size_t haystackLength, const char* needle,
                          std::size_t needleLength) {
    // Must come first: the code below reads needle[0] and subtracts 1 from the length.
    if (needleLength == 0) {
        return haystack;
    }
    if (needleLength > haystackLength) {
        return nullptr;
    }
    // The last offset where the needle still fits: 7 for 10 bytes and a needle of 3, so memchr
    // looks at offsets 0 to 7.
    const char* last = haystack + (haystackLength - needleLength);
    const char* candidate = haystack;
    while (candidate <= last) {
        const auto* first =
            static_cast<const char*>(std::memchr(candidate, needle[0], static_cast<std::size_t>(last - candidate) + 1));
        if (first == nullptr) {
            spendPatternSteps(match, last - candidate + 1);
            return nullptr;
        }
        // Charges the skipped bytes and a full comparison up front, so text with many near matches
        // uses up the allowance.
        spendPatternSteps(match, (first - candidate) + static_cast<long>(needleLength));
        if (std::memcmp(first + 1, needle + 1, needleLength - 1) == 0) {
            return first;
        }
        // Moves on by one byte, not by the needle's length, so overlapping candidates are seen:
        // "aab" is found at offset 1 of "aaab".
        candidate = first + 1;
    }
    return nullptr;
}
