#include "app/run.h"
#include "app/run_options.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::string programName = argc > 0 ? argv[0] : "fennick";
    const CommandLineResult commandLine = parseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    switch (commandLine.action) {
        case CommandLineAction::ShowHelp: std::cout << usageText(programName); return 0;
        case CommandLineAction::ShowVersion: std::cout << versionText(); return 0;
        case CommandLineAction::Reject:
            std::cerr << programName << ": " << commandLine.error << "\n" << usageText(programName);
            return 2;
        case CommandLineAction::Run: break;
    }
    try {
        runGame(commandLine.options);
    } catch (const std::exception& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
    return 0;
}
