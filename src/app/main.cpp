#include "app/run.h"
#include "app/run_options.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const CommandLineResult commandLine = parseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    switch (commandLine.action) {
        case CommandLineAction::ShowHelp: std::cout << usageText(); return 0;
        case CommandLineAction::ShowVersion: std::cout << versionText(); return 0;
        case CommandLineAction::Reject:
            std::cerr << kProgramName << ": " << commandLine.error << "\nTry '" << kProgramName
                      << " --help' for more information.\n";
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
