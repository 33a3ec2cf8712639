#!/bin/sh
# Runs a command inside a D-Bus session of its own with a gnome-keyring unlocked by a test password,
# its home and keyring files in a temporary folder (XDG_DATA_HOME/keyrings), so that a test reaches
# the system keychain as users do. Exits 77 with the reason when the tools are missing.
set -u
for tool in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/install-deps test installs it)"
    exit 77
  fi
done
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
mkdir -m 700 "$tmp/data" "$tmp/run" "$tmp/config" "$tmp/cache"
export HOME="$tmp" XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/run" XDG_CONFIG_HOME="$tmp/config" \
       XDG_CACHE_HOME="$tmp/cache" VELOMA_TEST_KEYRING=1
dbus-run-session -- sh -c '
  if ! printf %s "veloma-test-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null; then
    echo "SKIP: gnome-keyring-daemon could not be started in the session"
    exit 77
  fi
  exec "$@"' sh "$@"
