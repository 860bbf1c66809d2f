#!/usr/bin/env bash
# Runs a command on a private session bus that has a Secret Service: a
# gnome-keyring daemon of its own, with its login collection made and
# unlocked (the keyrings live in the test's private XDG_DATA_HOME). The bus
# and the daemon end with the command.
set -eu
exec dbus-run-session -- bash -c '
  printf "tavo-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' with-secret-service "$@"
