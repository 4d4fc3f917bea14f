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
