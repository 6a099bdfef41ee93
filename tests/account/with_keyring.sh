#!/bin/sh
# Runs a command on a private session bus with an unlocked gnome-keyring whose files live in a
# temporary home, removed afterwards.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home" || true' EXIT
mkdir -m 700 "$home/run"
status=0
QUILLET_PRIVATE_KEYRING=1 HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/run \
  dbus-run-session -- sh -c '
    eval "$(printf %s test-keyring | gnome-keyring-daemon --unlock --components=secrets)"
    tries=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; do
      tries=$((tries + 1))
      if [ "$tries" -ge 200 ]; then echo "with_keyring: the Secret Service did not start" >&2; exit 1; fi
      sleep 0.05
    done
    "$@"' with_keyring "$@" || status=$?
exit "$status"
