#!/usr/bin/env bash
# Runs a command with a private PulseAudio server whose only sink is the null
# sink "tavo_null": sounds played by the command reach no speaker, and the
# command can record them from "tavo_null.monitor" (parec). Run it inside
# run-isolated.sh: the server lives in the private XDG_RUNTIME_DIR and ends
# with the command.
set -eu
: "${XDG_RUNTIME_DIR:?run this inside tests/run-isolated.sh}"
pulseaudio -n --daemonize=no --disable-shm=yes --exit-idle-time=-1 --use-pid-file=no --log-target=stderr --log-level=error \
    --load="module-null-sink sink_name=tavo_null rate=16000 channels=1" \
    --load="module-native-protocol-unix" --load="module-always-sink" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
    if pactl info >/dev/null 2>&1; then
        break
    fi
    if ! kill -0 "$server" 2>/dev/null; then
        echo "with-null-sink.sh: the PulseAudio server did not start" >&2
        exit 1
    fi
    sleep 0.1
done
pactl set-default-sink tavo_null
export TAVO_TEST_NULL_SINK=tavo_null
"$@"
