// The manual page is written by hand from --help; these tests keep the two in step.
#include "app/run_options.h"

#include "support/text_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {
const std::string kManPagePath = std::string(FENNICK_SOURCE_DIR) + "/packaging/fennick.6";

// Every option name in text ("--frames", "-h"), as the option headings write them.
std::set<std::string> optionNamesIn(const std::string& text) {
    std::set<std::string> names;
    const std::regex option(R"((^|[\s,])(--?[a-z][a-z-]*))");
    for (auto match = std::sregex_iterator(text.begin(), text.end(), option); match != std::sregex_iterator();
         ++match) {
        names.insert((*match)[2].str());
    }
    return names;
}

// The option names of --help: the synopsis column of every option line.
std::set<std::string> helpOptionNames() {
    std::string synopses;
    std::istringstream lines(usageText());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  -", 0) == 0) {
            synopses += line.substr(0, line.find("  ", 2)) + "\n";
        }
    }
    return optionNamesIn(synopses);
}

// The option names of the page's OPTIONS section: the line after each .TP, with roff's \- read as -.
std::set<std::string> manPageOptionNames() {
    std::string headings;
    bool inOptions = false;
    bool headingNext = false;
    std::istringstream lines(readFile(kManPagePath));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(".SH", 0) == 0) {
            inOptions = line == ".SH OPTIONS";
        } else if (inOptions && line == ".TP") {
            headingNext = true;
        } else if (headingNext) {
            headings += std::regex_replace(line, std::regex(R"(\\-)"), "-") + "\n";
            headingNext = false;
        }
    }
    return optionNamesIn(std::regex_replace(headings, std::regex(R"(\\f[BIR])"), " "));
}

TEST(ManPage, ListsEveryOptionThatHelpPrintsAndNoOther) {
    const std::set<std::string> help = helpOptionNames();
    ASSERT_GE(help.size(), 3u) << "the help text was not read";
    EXPECT_EQ(manPageOptionNames(), help);
}

TEST(ManPage, NamesTheVersionThatVersionPrints) {
    const std::string firstVersionLine = versionText().substr(0, versionText().find('\n'));
    EXPECT_THAT(readFile(kManPagePath), testing::HasSubstr("\"" + firstVersionLine + "\""));
}
}  // namespace
