#!/bin/sh
# Runs a test command in a throw-away home on a D-Bus situation of its own:
#   keyring     a private session bus with gnome-keyring's Secret Service, unlocked
#   locked      the same service with no unlocked keyring, and no display for a prompt
#   no-service  a private session bus on which no secret service runs or can be started
#   no-bus      no session bus at all
# No display is needed. Exits 77 (skipped) only when the keyring cannot be started here.
set -u
mode=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
# Sockets live under the home: keep its path short.
base=${TMPDIR:-/tmp}
[ ${#base} -gt 60 ] && base=/tmp
home=$(mktemp -d "$base/orvo-secrets.XXXXXX") || exit 1

export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
export XDG_RUNTIME_DIR="$home/run" ORVO_TEST_ISOLATED_HOME="$home" ORVO_TEST_BUS="$mode"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL ORVO_TEST_KEYRING

case $mode in
keyring | locked)
    for tool in dbus-run-session dbus-send gnome-keyring-daemon; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed (packages dbus and gnome-keyring)"
            rm -rf "$home"
            exit 77
        fi
    done
    [ "$mode" = keyring ] && export ORVO_TEST_KEYRING=1
    # "keyring": the daemon creates and unlocks the "login" keyring with this
    # password. "locked": it starts without any. Either way the test starts
    # once the Secret Service owns its bus name.
    dbus-run-session -- sh -c '
        if [ "$ORVO_TEST_BUS" = keyring ]; then
            printf %s orvo-test | gnome-keyring-daemon --unlock --components=secrets >"$HOME/keyring.log" 2>&1
        else
            gnome-keyring-daemon --start --components=secrets >"$HOME/keyring.log" 2>&1
        fi
        if [ $? -ne 0 ]; then
            echo "SKIP: gnome-keyring-daemon could not start:"; cat "$HOME/keyring.log"; exit 77
        fi
        tries=0
        until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
                org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; do
            tries=$((tries + 1))
            if [ $tries -ge 100 ]; then
                echo "SKIP: gnome-keyring-daemon started but offers no Secret Service:"; cat "$HOME/keyring.log"; exit 77
            fi
            sleep 0.1
        done
        exec "$@"' sh "$@"
    rc=$?
    ;;
no-service)
    dbus-run-session --config-file="$here/session_without_services.conf" -- "$@"
    rc=$?
    ;;
no-bus)
    DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-such-bus" "$@"
    rc=$?
    ;;
*)
    echo "unknown mode: $mode"
    rc=2
    ;;
esac
rm -rf "$home"
exit $rc
