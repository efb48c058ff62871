#pragma once
// Runs the built game beside the benchmark program, through the test toolkit's child process, and
// timestamps each line it writes.
#include <string>
#include <vector>

struct TimedLine {
    double seconds = 0.0;  // since the process was spawned
    std::string text;
};

struct GameProcessRun {
    std::vector<TimedLine> lines;
    double secondsToExit = 0.0;
    int exitStatus = -1;
};

// Spawns fennick with the arguments and extra environment entries and reads its standard output line by
// line; stops it by its PID as soon as a line contains stopAt (when not empty), else waits for its exit.
GameProcessRun runGameProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                const std::string& stopAt = "");

// The time of the first line containing text; throws when there is none.
double secondsToLine(const GameProcessRun& run, const std::string& text);
// The time of the last line containing text; throws when there is none.
double secondsToLastLine(const GameProcessRun& run, const std::string& text);
