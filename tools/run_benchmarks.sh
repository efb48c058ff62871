#!/usr/bin/env bash
# Runs every benchmark program in the given folder (make bench); results also go to build/bench-results.
set -euo pipefail
bin_dir="$1"
results="$(dirname "$bin_dir")/bench-results"
mkdir -p "$results"
runtime_dir="$(mktemp -d)"; chmod 700 "$runtime_dir"; export XDG_RUNTIME_DIR="$runtime_dir"
# The measured game reads no settings copies of the person running the benchmarks and writes nothing
# into their home.
bench_home="$(mktemp -d)"; export HOME="$bench_home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME XDG_PICTURES_DIR
trap 'rm -rf "$runtime_dir" "$bench_home"' EXIT
cd "$bin_dir"
shopt -s nullglob
for program in ./bench_*; do
    name="$(basename "$program")"
    echo "== $name"
    if [[ -z "${DISPLAY:-}" ]]; then
        # -noreset: a benchmark that opens one window after another must not meet the server mid-reset.
        xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$program" --benchmark_out="$results/$name.json" --benchmark_out_format=json
    else
        "$program" --benchmark_out="$results/$name.json" --benchmark_out_format=json
    fi
done
