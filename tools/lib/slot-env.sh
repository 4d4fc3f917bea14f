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

# The pids of this prefix's CKavrel.exe processes.
kv_slot_servers() {
  local pid
  for pid in $(pgrep -f 'CKavrel\.exe'); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
}

# Before a test entry runs in its slot: a CKavrel.exe that an earlier entry left leaves on idle
# within seconds, and the entry's activations start one with its own environment. One still there
# after 30 s is a fault of the server or of the entry that left it: said, and the entry runs.
kv_settle_slot() {
  local waited=0
  while [ -n "$(kv_slot_servers)" ]; do
    if [ $waited -ge 30 ]; then
      echo "wine-exec: a CKavrel.exe an earlier test left in this slot still runs after 30 s" >&2
      return 0
    fi
    sleep 1
    waited=$((waited + 1))
  done
}
