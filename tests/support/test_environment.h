#pragma once
// The environment every test process runs in, set by the suites' main() before any test: the validation
// layer's synchronization checks, OpenAL Soft's null output (the sound code runs in full without a sound
// server, and the default path's ALSA lines stay off standard error), and a home and XDG folders of the build
// tree, so that no test reads the tester's own settings copies or writes into the tester's home. Tests that
// listen, or need folders of their own, set those themselves.
void applyTestEnvironment();
