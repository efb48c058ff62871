#include "app/run.h"
#include "app/run_options.h"
#include "core/asset_path.h"
#include "core/process_signals.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Before anything opens a file, so that no file takes the place of a closed standard stream.
    if (!prepareStandardStreams()) {
        std::cerr << kProgramName << ": cannot open /dev/null for a closed standard stream" << std::endl;
        return 1;
    }
    installStopSignalHandlers();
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
        const char* dataFolderVariable = std::getenv("FENNICK_DATA_DIR");
        useAssetRoots(assetRootsFor(commandLine.options.dataFolder,
                                    dataFolderVariable ? std::optional<std::string>(dataFolderVariable) : std::nullopt));
        runGame(commandLine.options);
    } catch (const std::exception& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
    // A run ended by a signal went through its whole shutdown; the status still says why it ended.
    if (const int signal = receivedStopSignal(); signal != 0) {
        return 128 + signal;
    }
    return 0;
}
