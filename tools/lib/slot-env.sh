# The Wine environment of the running program. Under tools/test, ctest hands each test a slot
# (CTEST_RESOURCE_GROUP_0_SLOT="id:<n>,slots:1") whose prefix, wineserver and X display tools/test
# prepared in <build>/slots/<n>; outside a slot, the build's own prefix <build>/wineprefix.
# Source it with KV_BUILD_DIR set; it defines functions only.

kv_slot_dir() {
  local slot=${CTEST_RESOURCE_GROUP_0_SLOT:-}
  [ -n "$slot" ] || return 1
  slot=${slot#id:}
  printf '%s/slots/%s' "$KV_BUILD_DIR" "${slot%%,*}"
}

# Exports WINEPREFIX (and, in a slot, DISPLAY); fails when the slot was never prepared, rather than
# letting Wine make an empty prefix in its place.
kv_slot_env() {
  local dir
  if dir=$(kv_slot_dir); then
    if [ ! -d "$dir/prefix" ] || [ ! -r "$dir/display" ]; then
      echo "no prepared Wine slot at $dir: run the tests through tools/test" >&2
      return 1
    fi
    export WINEPREFIX=$dir/prefix
    DISPLAY=$(cat "$dir/display")
    export DISPLAY
  else
    export WINEPREFIX=${WINEPREFIX:-$KV_BUILD_DIR/wineprefix}
  fi
  export WINEARCH=win64
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
}

# The pids of this prefix's processes whose command line matches the pattern $1.
kv_prefix_processes() {
  local pid
  for pid in $(pgrep -f "$1"); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
}

# The pids of this prefix's CKavrel.exe processes.
kv_slot_servers() { kv_prefix_processes 'CKavrel\.exe'; }

# Wine's rpcss keeps the class objects a server registered after that server was killed (an
# entry that ends CKavrel.exe under its client, or a crash): every later activation of the class
# in the session is then handed the dead server's endpoint and fails with 0x800706BA. Ending
# rpcss forgets them; the session starts it again with the next COM call.
kv_forget_class_registrations() {
  local pids
  pids=$(kv_prefix_processes '\\rpcss\.exe')
  [ -n "$pids" ] || return 0
  kill $pids 2>/dev/null
  local i
  for i in $(seq 50); do
    [ -z "$(kv_prefix_processes '\\rpcss\.exe')" ] && return 0
    sleep 0.1
  done
}

# Before a test entry runs in its slot: a CKavrel.exe that an earlier entry left leaves on idle
# within seconds, and the entry's activations start one with its own environment. One still there
# after 30 s (KV_SETTLE_SECONDS) is a fault of the server or of the entry that left it (a client
# that died holding references keeps it for good): said, with the entry that ran last in the slot,
# and ended, so that neither this entry nor a retry of the one that left it meets it. The class
# registrations of servers an earlier entry killed are forgotten.
kv_settle_slot() {
  local waited=0 limit=${KV_SETTLE_SECONDS:-30} dir pids
  dir=$(kv_slot_dir) || return 0
  while [ -n "$(kv_slot_servers)" ]; do
    if [ $waited -ge "$limit" ]; then
      echo "wine-exec: a CKavrel.exe that an earlier test left in this slot (the last one: $(cat "$dir/last-entry" 2>/dev/null || echo unknown)) still runs after $limit s: ended" >&2
      pids=$(kv_slot_servers)
      [ -n "$pids" ] && kill -9 $pids 2>/dev/null
      break
    fi
    sleep 1
    waited=$((waited + 1))
  done
  kv_forget_class_registrations
}

# Notes the entry that runs now in its slot (its program and arguments), for kv_settle_slot.
kv_note_slot_entry() {
  local dir
  dir=$(kv_slot_dir) || return 0
  printf '%s\n' "$*" >"$dir/last-entry"
}
