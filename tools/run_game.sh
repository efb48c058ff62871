#!/usr/bin/env bash
# Starts the game from build/bin; without a display, under a virtual X server for a short run.
set -euo pipefail
cd "$(dirname "$0")/../build/bin"
runtime_dir="$(mktemp -d)"
chmod 700 "$runtime_dir"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$runtime_dir}"
if [[ -z "${DISPLAY:-}" ]]; then
    frames="${FENNICK_HEADLESS_FRAMES:-100}"
    echo "No display found (DISPLAY is unset): running the game under a virtual X server (xvfb-run) for $frames frames."
    exec xvfb-run -a -s "-screen 0 1280x1024x24" ./fennick --frames="$frames" "$@"
fi
exec ./fennick "$@"
