#!/usr/bin/env bash
# Runs every fuzz target in a folder for a while on its seed corpus (make fuzz; CI runs it briefly).
# Usage: tools/run_fuzzers.sh BIN_DIR [SECONDS]   (SECONDS per target, default 10)
# Seeds come from fuzz/corpus/<target without fuzz_>; new inputs go to a scratch folder so the committed
# corpus stays as it is. Crash inputs are kept in build/fuzz-artifacts. Fails when any target fails.
set -euo pipefail
if [[ $# -lt 1 ]]; then
    echo "Usage: $0 BIN_DIR [SECONDS]" >&2
    exit 2
fi
bin_dir="$(cd "$1" && pwd)"
seconds="${2:-10}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
artifacts="$root/build/fuzz-artifacts"
mkdir -p "$artifacts"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

shopt -s nullglob
targets=("$bin_dir"/fuzz_*)
if [[ ${#targets[@]} -eq 0 ]]; then
    echo "No fuzz targets in $bin_dir" >&2
    exit 1
fi
status=0
for program in "${targets[@]}"; do
    name="$(basename "$program")"
    seeds="$root/fuzz/corpus/${name#fuzz_}"
    mkdir -p "$scratch/$name"
    corpora=("$scratch/$name")
    if [[ -d "$seeds" ]]; then
        corpora+=("$seeds")
    fi
    echo "== $name for ${seconds}s"
    if ! "$program" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/$name-" \
        "${corpora[@]}"; then
        echo "== $name FAILED; crash inputs are in $artifacts" >&2
        status=1
    fi
done
exit "$status"
