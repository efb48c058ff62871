#pragma once
// How the process meets its standard streams and the signals that ask it to stop.
//
// A standard descriptor that the caller closed (`fennick >&-`) would be taken by the next file the process
// opens, the X connection say, and a print would then write into that file; so each closed one is opened
// on /dev/null before anything else opens a file. SIGPIPE is ignored: a reader that goes away (`| head -1`)
// only ends the output, and the write reports the failure.
//
// SIGINT, SIGTERM and SIGHUP end the game through its shutdown: the handler only records the signal, the
// frame loop sees it once the frame in progress has ended and closes the window, and the process ends with
// status 128 + the signal's number. A second one while shutting down ends the process at once with that
// status, after removing the temporary file a writer has registered, which no shutdown would remove then.

// Opens each closed descriptor of 0, 1 and 2 on /dev/null and ignores SIGPIPE; false when /dev/null
// cannot be opened.
bool prepareStandardStreams();

// Installs the handlers of SIGINT, SIGTERM and SIGHUP.
void installStopSignalHandlers();

// The number of the first stop signal received, 0 while none has been.
int receivedStopSignal();

// The signal's name, such as "SIGINT".
const char* stopSignalName(int number);

// Registers the one file a writer is making, for removal by a second signal; nullptr forgets it. The path
// is copied (at most 4095 characters; a longer one is not registered).
void registerTemporaryFile(const char* path);
