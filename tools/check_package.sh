#!/usr/bin/env bash
# Checks a built package as a distribution and then a player would, without installing it:
#   tools/check_package.sh build/package/fennick_<version>_amd64.deb
# lintian must find no error; no package of the test or fuzz groups may be a dependency; the metainfo must
# validate. Then the package is unpacked into a staging root (dpkg -x) and its game is started from a
# read-only folder outside everything, as an unprivileged user with a home of its own, under a private
# virtual X server: a short run must report its frames, and a screenshot run must land in that user's
# pictures folder, taking the window size from the user's own settings file.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
deb="$(realpath "${1:?usage: $0 PACKAGE.deb}")"

fail() {
    echo "check_package: $*" >&2
    exit 1
}

echo "check_package: lintian $(basename "$deb")"
# lintian says once that it runs as root; the tags are what counts.
lintian --fail-on error --info "$deb" 2> >(grep -v 'running with root privileges' >&2) ||
    fail "lintian found errors"

depends="$(dpkg-deb -f "$deb" Depends)"
for package in $(bash "$root/tools/setup.sh" --list test fuzz); do
    [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] &&
        fail "the package depends on $package, which only the tests or the fuzzers need"
done

stage="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    chmod -R u+w "$stage" 2>/dev/null || true
    rm -rf "$stage"
}
trap cleanup EXIT
# The player must reach the staged game and its data.
chmod 755 "$stage"
dpkg -x "$deb" "$stage/root"
game="$stage/root/usr/games/fennick"
data="$stage/root/usr/share/games/fennick"
for file in "$game" "$data/assets/settings/window.ini" "$data/scripts/enemy_control.lua" \
    "$stage/root/usr/share/applications/fennick.desktop" "$stage/root/usr/share/icons/hicolor/256x256/apps/fennick.png" \
    "$stage/root/usr/share/man/man6/fennick.6.gz" "$stage/root/usr/share/doc/fennick/copyright"; do
    [[ -f "$file" ]] || fail "the package lacks ${file#"$stage/root"}"
done
metainfo_report="$(appstreamcli validate --no-net "$stage/root/usr/share/metainfo/fennick.metainfo.xml" 2>&1 || true)"
# Warnings are listed in the README's packaging section; an error fails.
echo "$metainfo_report" | grep -E '^[EWI]: ' || true
grep -q '^E:' <<<"$metainfo_report" && fail "the metainfo file does not validate"

# The player: this user when it is not root, otherwise nobody, through setpriv (util-linux, always there).
home="$stage/home"
mkdir -p "$home/.config/fennick" "$home/runtime" "$stage/readonly"
printf 'XDG_PICTURES_DIR="$HOME/Pictures"\n' >"$home/.config/user-dirs.dirs"
as_player=()
if [[ "$(id -u)" -eq 0 ]]; then
    chown -R 65534:65534 "$home"
    as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
chmod 700 "$home/runtime"
# Read-only for the player: owned by root when the check runs as root, otherwise without write permission.
chmod 555 "$stage/readonly"

# A private server; -displayfd prints the display it took once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$stage/display" 2>"$stage/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s "$stage/display" ]] && break
    sleep 0.1
done
[[ -s "$stage/display" ]] || { cat "$stage/xvfb.log" >&2; fail "Xvfb did not start"; }
display=":$(head -n1 "$stage/display")"

# Runs the staged game as the player in the read-only folder, with nothing but the player's environment and
# OpenAL Soft's null output, as there is no sound server.
play() {
    (cd "$stage/readonly" && "${as_player[@]}" env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$display" \
        ALSOFT_DRIVERS=null \
        XDG_RUNTIME_DIR="$home/runtime" FENNICK_DATA_DIR="$data" "$game" "$@")
}

echo "check_package: the staged game, 5 frames as $("${as_player[@]}" id -un 2>/dev/null || id -u) from a read-only folder"
play --frames=5 >"$stage/frames.log" 2>&1 || { cat "$stage/frames.log" >&2; fail "the staged game failed"; }
grep '^Frames: 5, ' "$stage/frames.log" || { cat "$stage/frames.log" >&2; fail "no 'Frames: 5,' line"; }

echo "check_package: a screenshot of the staged game, with the player's own window size"
printf '[window]\nwidth = 640\nheight = 480\n' >"$home/.config/fennick/window.ini"
[[ "$(id -u)" -eq 0 ]] && chown 65534:65534 "$home/.config/fennick/window.ini"
play --screenshot >"$stage/screenshot.log" 2>&1 || { cat "$stage/screenshot.log" >&2; fail "the screenshot run failed"; }
shot="$home/Pictures/Fennick/screenshot.ppm"
grep -F "the screenshot goes to $home/Pictures/Fennick/screenshot.ppm" "$stage/screenshot.log" ||
    { cat "$stage/screenshot.log" >&2; fail "the log does not say where the screenshot went"; }
grep -F "Reading $home/.config/fennick/window.ini in place of assets/settings/window.ini" "$stage/screenshot.log" ||
    fail "the player's window.ini was not read"
[[ -f "$shot" ]] || fail "no screenshot in the player's pictures folder"
[[ "$(head -c 15 "$shot" | tr '\n' ' ')" == "P6 640 480 255 " ]] || fail "the screenshot is not a 640 x 480 PPM"
[[ "$(stat -c %s "$shot")" -eq $((15 + 640 * 480 * 3)) ]] || fail "the screenshot has the wrong size"
[[ -n "${FENNICK_KEEP_SCREENSHOT:-}" ]] && cp "$shot" "$FENNICK_KEEP_SCREENSHOT"
echo "check_package: the package is fine"
