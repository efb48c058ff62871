#!/usr/bin/env bash
# Checks tools/setup.sh without installing anything: apt-get, dpkg-query, id and sudo are stand-ins on a PATH
# of their own that record how they were called. Usage: test_setup_script.sh PROJECT_ROOT CASE
set -euo pipefail
root="$1"
case_name="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bin="$work/bin"
mkdir -p "$bin"
for tool in env mktemp rm cat; do
    ln -s "$(command -v "$tool")" "$bin/$tool"
done

cat >"$bin/id" <<'STUB'
#!/bin/bash
echo "$FAKE_UID"
STUB
cat >"$bin/dpkg-query" <<'STUB'
#!/bin/bash
# Knows only the packages in FAKE_INSTALLED; the others get dpkg-query's complaint and status 1.
status=0
for word in "$@"; do
    case "$word" in -*) continue ;; esac
    if [[ " $FAKE_INSTALLED " == *" $word "* ]]; then
        echo "$word=install ok installed"
    else
        echo "dpkg-query: no packages found matching $word" >&2
        status=1
    fi
done
exit "$status"
STUB
cat >"$bin/apt-get" <<'STUB'
#!/bin/bash
echo "DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-} $*" >>"$FAKE_RECORD/apt-get"
for i in $(seq 1 20); do echo "Unpacking package $i ..."; done
[[ "$1" == install ]] && exit "${FAKE_INSTALL_STATUS:-0}"
exit 0
STUB
cat >"$bin/sudo" <<'STUB'
#!/bin/bash
# Like sudo's env_reset: the command starts with an almost empty environment; VAR=value words still count.
echo "$*" >>"$FAKE_RECORD/sudo"
exec /usr/bin/env -i PATH="$PATH" FAKE_RECORD="$FAKE_RECORD" FAKE_INSTALL_STATUS="${FAKE_INSTALL_STATUS:-0}" "$@"
STUB
chmod +x "$bin"/id "$bin"/dpkg-query "$bin"/apt-get "$bin"/sudo
ln -s "$(command -v seq)" "$bin/seq"

export FAKE_RECORD="$work/record"
mkdir -p "$FAKE_RECORD"
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}
# Runs the script with the stand-ins; sets status, out and err.
run_setup() {
    set +e
    PATH="$bin" DEBIAN_FRONTEND="" "$BASH" "$root/tools/setup.sh" "$@" >"$work/out" 2>"$work/err"
    status=$?
    set -e
    out="$(cat "$work/out")"
    err="$(cat "$work/err")"
}
list_of() { PATH="$bin" "$BASH" "$root/tools/setup.sh" --list "$@" | tr '\n' ' '; }
has() { [[ " $1 " == *" $2 "* ]]; }

case "$case_name" in
GroupsHoldOnlyWhatTheirTargetsNeed)
    run_list="$(list_of run)"
    for package in vulkan-validationlayers clang libclang-rt-14-dev libgtest-dev libbenchmark-dev libnvtt-bin \
        x11-utils; do
        has "$run_list $(list_of build)" "$package" && fail "make run would install $package"
    done
    has "$(list_of test)" vulkan-validationlayers || fail "the test group lacks the validation layer"
    has "$(list_of build)" ninja-build || fail "the build group lacks ninja-build"
    has "$(list_of fuzz)" clang || fail "the fuzz group lacks clang"
    has "$(list_of bench)" libbenchmark-dev || fail "the bench group lacks Google Benchmark"
    has "$(list_of package)" lintian || fail "the package group lacks lintian"
    for package in lintian appstream fakeroot; do
        has "$(list_of build run test fuzz)" "$package" && fail "$package is in a group other than package"
    done
    has "$(list_of)" x11-utils && fail "x11-utils is listed, but nothing uses it"
    # Which groups each make target asks for, read from the commands make would run.
    for target in run test bench fuzz package install; do
        asked="$(make -n -C "$root" "$target" | grep -o 'tools/setup.sh [a-z ]*' | cut -d' ' -f2- | tr '\n' ' ' || true)"
        case "$target" in
            run) expected="build run " ;;
            test) expected="build run test " ;;
            bench) expected="build run bench " ;;
            fuzz) expected="build fuzz " ;;
            package) expected="build package " ;;
            install) expected="build " ;;
        esac
        [[ "$asked" == "$expected" ]] || fail "make $target asks for the groups '$asked', not '$expected'"
    done
    run_setup --list nosuchgroup
    [[ $status -eq 2 && "$err" == Usage:* ]] || fail "an unknown group gave status $status and '$err'"
    ;;
NothingMissingInstallsNothingAndPrintsNothing)
    export FAKE_UID=1000 FAKE_INSTALLED="$(list_of run)"
    run_setup run
    [[ $status -eq 0 && -z "$out$err" ]] || fail "status $status, output '$out$err'"
    [[ ! -e "$FAKE_RECORD/apt-get" ]] || fail "apt-get was called"
    run_setup --check run
    [[ $status -eq 0 && -z "$out" ]] || fail "--check: status $status, output '$out'"
    ;;
CheckNamesTheMissingPackages)
    export FAKE_UID=1000 FAKE_INSTALLED="xvfb"
    run_setup --check run
    [[ $status -eq 1 && "$out" == $'mesa-vulkan-drivers\nxauth' ]] || fail "status $status, output '$out'"
    [[ ! -e "$FAKE_RECORD/apt-get" ]] || fail "apt-get was called"
    ;;
AsRootAptGetRunsNoninteractiveAndQuietly)
    export FAKE_UID=0 FAKE_INSTALLED="xvfb"
    run_setup run
    [[ $status -eq 0 ]] || fail "status $status: $err"
    [[ "$(cat "$FAKE_RECORD/apt-get")" == *"DEBIAN_FRONTEND=noninteractive install "*" mesa-vulkan-drivers xauth" ]] ||
        fail "apt-get was called as: $(cat "$FAKE_RECORD/apt-get")"
    [[ ! -e "$FAKE_RECORD/sudo" ]] || fail "sudo was called as root"
    [[ "$out" == $'setup: updating the package lists\nsetup: installing mesa-vulkan-drivers xauth' && -z "$err" ]] ||
        fail "printed '$out' and '$err'"
    ;;
ThroughSudoTheFrontendReachesAptGet)
    export FAKE_UID=1000 FAKE_INSTALLED=""
    run_setup bench
    [[ $status -eq 0 ]] || fail "status $status: $err"
    grep -q '^DEBIAN_FRONTEND=noninteractive apt-get install ' "$FAKE_RECORD/sudo" ||
        fail "sudo was called as: $(cat "$FAKE_RECORD/sudo")"
    grep -q '^DEBIAN_FRONTEND=noninteractive install .* libbenchmark-dev$' "$FAKE_RECORD/apt-get" ||
        fail "apt-get was called as: $(cat "$FAKE_RECORD/apt-get")"
    ;;
WithoutRootOrSudoItSaysWhatToInstall)
    rm "$bin/sudo"
    export FAKE_UID=1000 FAKE_INSTALLED="xvfb"
    run_setup run
    [[ $status -eq 1 ]] || fail "status $status"
    [[ "$err" == *"missing Debian packages (run): mesa-vulkan-drivers xauth"* &&
        "$err" == *"apt-get install --no-install-recommends mesa-vulkan-drivers xauth"* ]] || fail "printed '$err'"
    [[ ! -e "$FAKE_RECORD/apt-get" ]] || fail "apt-get was called"
    ;;
AFailedInstallShowsAptsOutputAndFails)
    export FAKE_UID=0 FAKE_INSTALLED="" FAKE_INSTALL_STATUS=100
    run_setup fuzz
    [[ $status -eq 100 ]] || fail "status $status"
    [[ "$err" == *"Unpacking package 20"*"setup: failed: installing clang libclang-rt-14-dev"* ]] ||
        fail "printed '$err'"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
exit $((failures > 0))
