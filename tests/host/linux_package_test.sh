#!/usr/bin/env bash
# The Debian package scripts/package made, as a user's machine gets it:
# unpacked into a scratch root, its menu entry and metadata valid, every
# library it needs found, and its `orvo` started under Xvfb with an env file
# in the folder the package names for settings, up to the login page.
# Exit 77 (skipped) when no package was made (scripts/test makes one on
# machines of more than two cores).
set -euo pipefail
source_dir=$1
scratch_parent=$2
deb=$(ls "$source_dir"/build/package/orvo_*_amd64.deb 2>/dev/null | head -n 1 || true)
if [ -z "$deb" ]; then
  echo "no package in $source_dir/build/package: run scripts/package"
  exit 77
fi
fail() { echo "FAILED: $*"; exit 1; }

mkdir -p "$scratch_parent"
root=$(mktemp -d "$scratch_parent/package-root.XXXXXX")
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root/fs"

# The version in the file name is the program's, and the control data says it too.
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "orvo_${version}_amd64.deb" ] || fail "file name $(basename "$deb") against version $version"

lib="$root/fs/usr/lib/orvo"
for f in orvo orvo-xls-reader data/app.so data/orvo_printing.so data/orvo_media.so data/orvo_link_preview.so \
  data/orvo_barcodes.so data/orvo_zip.so data/orvo_websocket.so data/orvo_keychain.so; do
  [ -f "$lib/$f" ] || fail "missing usr/lib/orvo/$f"
done
[ "$(readlink "$root/fs/usr/bin/orvo")" = "../lib/orvo/orvo" ] || fail "usr/bin/orvo does not point at the program"
[ "$(cat "$lib/data/settings-folder")" = "/etc/orvo" ] || fail "the package does not name /etc/orvo for settings"
[ ! -e "$root/fs/etc/orvo/.env.release" ] || fail "the package ships settings an upgrade would overwrite"
for size in 48 64 128 256; do
  [ -s "$root/fs/usr/share/icons/hicolor/${size}x${size}/apps/orvo.png" ] || fail "no ${size} px icon"
done
desktop-file-validate "$root/fs/usr/share/applications/orvo.desktop" || fail "desktop entry"
grep -q '^Name\[ar\]=' "$root/fs/usr/share/applications/orvo.desktop" || fail "desktop entry has no Arabic name"
appstreamcli validate --no-net --pedantic "$root/fs/usr/share/metainfo/orvo.metainfo.xml" >"$root/appstream.txt" 2>&1 ||
  { grep -q '^E:' "$root/appstream.txt" && { cat "$root/appstream.txt"; fail "AppStream metadata"; }; }

# Every library the binaries link is there on this machine (what Depends names).
for bin in "$lib/orvo" "$lib/orvo-xls-reader" "$lib"/data/*.so; do
  if ldd "$bin" | grep -q 'not found'; then ldd "$bin" | grep 'not found'; fail "$bin needs a library that is not installed"; fi
done

# The unpacked program, its settings in a folder of the test's own (the
# package's /etc/orvo, moved with the scratch root).
mkdir -p "$root/etc/orvo" "$root/home"
printf '%s\n' "$root/etc/orvo" >"$lib/data/settings-folder"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'DB_HOST=127.0.0.1\nDB_PORT=%s\nDB_NAME=orvo\n' "$port" >"$root/etc/orvo/.env.release"
log="$root/orvo.out"
HOME="$root/home" XDG_DATA_HOME="$root/home/.local/share" XDG_CONFIG_HOME="$root/home/.config" \
  XDG_CACHE_HOME="$root/home/.cache" XDG_RUNTIME_DIR="$root/home/run" LOCALAPPDATA= \
  setsid xvfb-run -a -s "-screen 0 1280x800x24" "$root/fs/usr/bin/orvo" >"$log" 2>&1 &
pid=$!
trap 'kill -- -$pid 2>/dev/null || true; wait $pid 2>/dev/null || true; rm -rf "$root"' EXIT
mkdir -p "$root/home/run" && chmod 700 "$root/home/run"
# Up to 90 s for the login page on a loaded machine; the line ends the wait.
for _ in $(seq 1 450); do
  grep -q 'Login page shown' "$log" && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.2
done
grep -q 'Login page shown' "$log" || { tail -n 40 "$log"; fail "the installed program did not reach its login page"; }
grep -q 'Loaded release environment configuration' "$log" || { tail -n 40 "$log"; fail "settings not read from the package's folder"; }
echo "the installed program reached its login page with its settings from $root/etc/orvo"

# The X server going away under the installed program (the desktop session
# ended, a remote display cut off): it ends with the toolkit's exit code, not in
# a crash of what it tears down on the way out (a signal shows as 128 and over).
xvfb=$(pgrep -P "$pid" -x Xvfb || true)
[ -n "$xvfb" ] || fail "no X server found under xvfb-run"
kill "$xvfb"
for _ in $(seq 1 150); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.2
done
kill -0 $pid 2>/dev/null && { tail -n 20 "$log"; fail "the program still ran 30 s after its X server went"; }
set +e
wait $pid
code=$?
set -e
if [ "$code" -lt 1 ] || [ "$code" -ge 128 ]; then
  tail -n 20 "$log"
  fail "the program ended with status $code when its X server went"
fi
echo "the installed program ended with exit code $code when its X server went"
