#!/bin/sh
# com-bridge.sh LINK PORT STATUS
# Joins a pseudo-terminal, reached through the symbolic link LINK (a Wine prefix's
# dosdevices/comN), to the board simulator's byte pipe on 127.0.0.1:PORT. Writes "ready" to the
# file STATUS once a program may open the port, or the reason it cannot. Ends when the simulator
# closes the pipe (or goes), removing LINK and STATUS unless a later bridge has made its own.
link=$1 port=$2 status=$3
exec </dev/null >/dev/null 2>&1

if ! command -v socat >/dev/null; then
  echo "socat is not installed (tools/test installs it)" > "$status"
  exit 1
fi
rm -f "$link"
# socat leaves the link alone at its end: by then it may be a later bridge's.
socat pty,link="$link",unlink-close=0,raw,echo=0 tcp:127.0.0.1:"$port" &
bridge=$!
tries=0
while [ ! -e "$link" ]; do
  tries=$((tries + 1))
  if [ $tries -gt 200 ] || ! kill -0 $bridge 2>/dev/null; then
    echo "socat did not make the pseudo-terminal $link" > "$status"
    kill $bridge 2>/dev/null
    exit 1
  fi
  sleep 0.05
done
# A holder in a session of its own opens the terminal: it becomes that session's controlling
# terminal, so no other opener takes it as its own (Wine's server opens devices for its clients,
# and would get the hang-up signal at the end). Held open, the terminal outlives each program that
# opens and closes the port; the bridge ends only with the pipe, and the hang-up ends the holder.
setsid sh -c 'exec 3<>"$0" && echo ready > "$1" && exec sleep 86400' "$link" "$status" &
holder=$!
# This bridge's link and status file, told apart from a later bridge's by their inode and change
# time (the pseudo-terminal's name is used again, so the link's target tells nothing).
identity() { stat -c '%i %z' "$1" 2>/dev/null; }
own_link=$(identity "$link")
tries=0
while [ ! -s "$status" ] && kill -0 $holder 2>/dev/null && [ $tries -lt 200 ]; do
  tries=$((tries + 1))
  sleep 0.05
done
own_status=$(identity "$status")
wait $bridge
kill $holder 2>/dev/null
[ -n "$own_link" ] && [ "$(identity "$link")" = "$own_link" ] && rm -f "$link"
[ -n "$own_status" ] && [ "$(identity "$status")" = "$own_status" ] && rm -f "$status"
