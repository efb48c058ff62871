#!/usr/bin/env bash
# Starts the game from build/bin (make run); without a display, under a virtual X server for a short run.
# Extra arguments go to the game, e.g. tools/run_game.sh --screenshot.
set -euo pipefail
cd "$(dirname "$0")/../build/bin"
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
    # Mesa's window-system code wants a private runtime folder; mktemp -d makes it with mode 700.
    runtime_dir="$(mktemp -d)"
    trap 'rm -rf "$runtime_dir"' EXIT
    export XDG_RUNTIME_DIR="$runtime_dir"
fi
if [[ -z "${DISPLAY:-}" ]]; then
    # Nobody listens to a virtual display: OpenAL Soft's null output keeps the sound code running without a
    # sound server, where the default path would print ALSA's complaints. A backend chosen by the caller stays.
    if [[ -z "${ALSOFT_DRIVERS:-}" && -z "${ALSOFT_CONF:-}" ]]; then
        export ALSOFT_DRIVERS=null
    fi
    frames="${FENNICK_HEADLESS_FRAMES:-100}"
    echo "No display found (DISPLAY is unset): running the game under a virtual X server (xvfb-run) for $frames frames."
    xvfb-run -a -s "-screen 0 1280x1024x24" ./fennick --frames="$frames" "$@"
else
    ./fennick "$@"
fi
