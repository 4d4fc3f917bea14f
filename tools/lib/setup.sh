# Shared set-up of tools/test, tools/run and tools/bench: packages, build, a private Wine prefix,
# the test slots (a prefix, wineserver and X display each), and the clean-up of every process
# started here. Source it; it defines functions only.

KV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
KV_BUILD_DIR=${KV_BUILD_DIR:-$KV_ROOT/build}
export KV_BUILD_DIR
KV_SLOTS_DIR=$KV_BUILD_DIR/slots
KV_PACKAGES=(g++-mingw-w64-x86-64-posix mingw-w64-tools libwine-dev wine wine64 xvfb cmake
             ninja-build libboost-dev googletest ccache imagemagick socat lld fonts-wine xdotool)
KV_WINE=/usr/lib/wine/wine64
KV_WINE_FONTS=/usr/share/wine/fonts

. "$KV_ROOT/tools/lib/slot-env.sh"
. "$KV_ROOT/tools/lib/run-report.sh"

kv_log() { printf '== %s\n' "$*"; }
# The command that sourced this file, for its messages.
KV_TOOL=tools/$(basename "$0")

# Ends the command at a step that failed: everything started here ends, the figures so far are
# printed, and the last line names the step and why ($2, e.g. the log to read).
kv_step_failed() {
  kv_cleanup
  kv_report_build
  printf '%s: %s failed%s\n' "$KV_TOOL" "$1" "${2:+ ($2)}" >&2
  exit 1
}

kv_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the Debian packages that are missing; nothing when all are there.
kv_install_packages() {
  local missing=() p
  for p in "${KV_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  kv_log "installing: ${missing[*]}"
  kv_as_root apt-get update -qq || return 1
  kv_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null || return 1
}

kv_configure() {
  cmake -S "$KV_ROOT" -B "$KV_BUILD_DIR" -G Ninja ${KV_CMAKE_ARGS:-} >/dev/null
}

# Builds everything, then checks that a second build (its configure too) would do nothing. The
# steps ninja logged before are kept in <build>/ninja_log.before and the compiler cache's verdicts
# of this build go to <build>/ccache-stats.log (tools/lib/run-report.sh).
kv_build() {
  local jobs
  jobs=${KV_JOBS:-$(nproc)}
  kv_configure || return 1
  rm -f "$KV_BUILD_DIR/ninja_log.before" "$KV_BUILD_DIR/ccache-stats.log"
  [ -e "$KV_BUILD_DIR/.ninja_log" ] && cp "$KV_BUILD_DIR/.ninja_log" "$KV_BUILD_DIR/ninja_log.before"
  CCACHE_STATSLOG=$KV_BUILD_DIR/ccache-stats.log cmake --build "$KV_BUILD_DIR" -j "$jobs" || return 1
  kv_check_no_op_build
}

# A build right after a finished one must do nothing: a step that runs again every time costs
# every command its time and relinks servers under the tests. Fails naming the steps a second
# build would run and ninja's reasons (<build>/no-op-build.log has them all).
kv_check_no_op_build() {
  local log=$KV_BUILD_DIR/no-op-build.log steps
  kv_configure || return 1
  ninja -C "$KV_BUILD_DIR" -n -d explain >"$log" 2>&1 || { cat "$log" >&2; return 1; }
  grep -q '^ninja: no work to do\.$' "$log" && return 0
  steps=$(grep -c '^\[[0-9]*/[0-9]*\] ' "$log")
  {
    echo "a build with nothing changed is not a no-op: a second build right after this one would run $steps steps ($log):"
    grep '^\[[0-9]*/[0-9]*\] ' "$log" | head -n 20
    echo "because:"
    grep '^ninja explain: ' "$log" | grep -v -e 'is dirty$' -e 'of phony edge with no inputs' | head -n 20
  } >&2
  return 1
}

# The build's own prefix, <build>/wineprefix.
kv_wine_env() {
  unset CTEST_RESOURCE_GROUP_0_SLOT
  export WINEPREFIX=$KV_BUILD_DIR/wineprefix
  kv_slot_env
}

# A fresh prefix, settled before the first COM activation; a crash never waits on a window
# (kv_crash_report_quiet). Says which step failed.
kv_fresh_prefix() {
  kv_wine_env
  wineserver -k >/dev/null 2>&1
  rm -rf "$WINEPREFIX"
  "$KV_WINE" wineboot --init >/dev/null 2>&1 || { echo "wineboot --init failed (exit code $?)" >&2; return 1; }
  wineserver -w
  # Wine's own Windows fonts (fonts-wine: Marlett draws the caption buttons, Tahoma is "MS Shell
  # Dlg"): this Wine finds them only in the prefix's Fonts folder, not in its data folder.
  [ -e "$KV_WINE_FONTS/marlett.ttf" ] || { echo "no Wine fonts in $KV_WINE_FONTS (Debian's fonts-wine)" >&2; return 1; }
  ln -sf "$KV_WINE_FONTS"/* "$WINEPREFIX/drive_c/windows/Fonts/" || return 1
  kv_crash_report_quiet || return 1
  wineserver -w
}

# A crash in $WINEPREFIX writes Wine's crash line and winedbg's report to the crashed process's
# output and shows no window: winedbg's crash dialog ("Program Error", which waits for a click) is
# off, and the automatic debugger of both registry views is tools/aedebug's kvaedebug.exe, which
# runs "winedbg --auto" without a console. Wine's own "winedbg --auto", started by a process that
# has none (a windowed program started from a shell, a COM server), opens a console window of its
# own ("Wine Debugger") on the display and writes its report there. kvaedebug.exe comes with the
# build; a crash before it is built only misses winedbg's report.
kv_crash_report_quiet() {
  local aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' view
  local debugger="\"Z:${KV_BUILD_DIR//\//\\}\\bin\\kvaedebug.exe\" %ld %ld"
  kv_reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f || return 1
  for view in 64 32; do
    kv_reg add "$aedebug" /v Auto /t REG_SZ /d 1 /f /reg:$view || return 1
    kv_reg add "$aedebug" /v Debugger /t REG_SZ /d "$debugger" /f /reg:$view || return 1
  done
}

# Wine's reg.exe in $WINEPREFIX; says the command when it fails.
kv_reg() {
  "$KV_WINE" reg "$@" >/dev/null 2>&1 || { echo "reg $* failed" >&2; return 1; }
}

KV_PIDS=()
KV_PREFIXES=()

# Keeps one wineserver up for $WINEPREFIX while programs run, so each start is cheap.
kv_start_wineserver() {
  wineserver -p &
  KV_PIDS+=($!)
  KV_PREFIXES+=("$WINEPREFIX")
}

# Ends $WINEPREFIX's wineserver and all its processes; the registry is on disk once it returns.
kv_stop_wineserver() {
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
}

# Starts Xvfb on a display number that Xvfb itself finds free (-displayfd), so runs starting side by
# side never take the same one; it writes the number to the file $1 once it accepts clients.
kv_launch_xvfb() {
  rm -f "$1"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$1" </dev/null >/dev/null 2>&1 &
  KV_XVFB_PID=$!
  KV_PIDS+=($KV_XVFB_PID)
}

# Waits for the Xvfb $2 that reports to the file $1; sets KV_XVFB_DISPLAY to its ":<n>".
kv_await_xvfb() {
  local i
  for i in $(seq 100); do
    if grep -q '^[0-9][0-9]*$' "$1" 2>/dev/null; then
      KV_XVFB_DISPLAY=:$(cat "$1")
      return 0
    fi
    kill -0 "$2" 2>/dev/null || break
    sleep 0.1
  done
  echo "Xvfb did not start" >&2
  return 1
}

kv_start_xvfb() {
  local ready
  ready=$(mktemp)
  kv_launch_xvfb "$ready"
  kv_await_xvfb "$ready" "$KV_XVFB_PID"
  local rc=$?
  rm -f "$ready"
  return $rc
}

# Xvfb for the programs of this shell, for windowed tests.
kv_start_display() {
  kv_start_xvfb || return 1
  export DISPLAY=$KV_XVFB_DISPLAY
}

# Starts the session's own Wine services (services.exe, rpcss, the desktop) from a process whose
# output goes nowhere. Started by a test instead, they would inherit its output pipe and keep
# ctest waiting for it to close long after the test has ended.
kv_warm_session() {
  "$KV_WINE" cmd.exe /c exit </dev/null >/dev/null 2>&1
}

# Registers every COM server of the build in the build's prefix (the ctest entries labelled
# "registration", each the set-up of a fixture "<target>_registered") and stops its wineserver,
# so the prefix can be copied. The output is shown only when a registration fails.
kv_register_servers() {
  local log=$KV_BUILD_DIR/registration.log server rc
  wineserver -p </dev/null >/dev/null 2>&1 &
  server=$!
  kv_warm_session
  # A registration is run again once: a Wine start in a session just begun has been seen to end
  # at once with no output.
  ctest --test-dir "$KV_BUILD_DIR" -L '^registration$' -j "$(nproc)" --timeout 120 --no-tests=ignore \
    --repeat until-pass:2 --output-on-failure >"$log" 2>&1
  rc=$?
  kv_stop_wineserver
  wait "$server" 2>/dev/null
  if [ $rc -ne 0 ]; then
    cat "$log" >&2
    return 1
  fi
  local again
  again=$(sed -n 's/^ *\([0-9]*\/[0-9]* \)\{0,1\}Test *#[0-9]*: \([^ ]*\) .*\*\*\*Failed.*/\2/p' "$log" | sort -u | tr '\n' ' ')
  [ -z "$again" ] || kv_log "registrations that passed only when run again: $again(build/registration.log)"
}

# For tools/run and tools/bench: a fresh build prefix, every server registered on the command's
# own Xvfb, its wineserver kept up and its session started on the display its programs show on:
# the user's (KV_USER_DISPLAY) when there is one, else that Xvfb (DISPLAY either way). Wine's X11
# driver clips the cursor through the session's desktop window, which it names by its X id on the
# program's display: a desktop on another display than the program's makes a clip (a window
# dragged) unmap some window of the program's. On the user's display Wine's own tray window (the
# servers' tray icons, where no tray of the desktop takes them) is not shown: without a window
# manager it would sit over the program's menu bar. A step that fails ends the command
# (kv_step_failed).
kv_registered_prefix() {
  kv_fresh_prefix >"$KV_BUILD_DIR/prefix.log" 2>&1 ||
    kv_step_failed "making the Wine prefix" "see $KV_BUILD_DIR/prefix.log"
  if [ -n "${KV_USER_DISPLAY:-}" ]; then
    { "$KV_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v ShowSystray /t REG_SZ /d n /f && wineserver -w; } \
      >>"$KV_BUILD_DIR/prefix.log" 2>&1 || kv_step_failed "making the Wine prefix" "see $KV_BUILD_DIR/prefix.log"
  fi
  kv_start_display || kv_step_failed "starting Xvfb"
  kv_register_servers || kv_step_failed "registering the COM servers" "see $KV_BUILD_DIR/registration.log"
  [ -n "${KV_USER_DISPLAY:-}" ] && export DISPLAY=$KV_USER_DISPLAY
  kv_start_wineserver
  kv_warm_session
}

# A copy of a stopped prefix. Wine's own binaries (nearly all of its size) are shared as hard
# links, since no program writes them in place; the registry and every other file are copies.
kv_copy_prefix() {
  local from=$1 to=$2
  local binaries=(-iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' -o -iname '*.sys' -o -iname '*.ocx'
                  -o -iname '*.acm' -o -iname '*.cpl' -o -iname '*.nls' -o -iname '*.tlb')
  rm -rf "$to"
  cp -al "$from" "$to" || return 1
  (cd "$to" && find . -type f ! \( "${binaries[@]}" \) -print0 | xargs -0 -r rm -f) || return 1
  (cd "$from" && find . -type f ! \( "${binaries[@]}" \) -print0 | xargs -0 -r cp -a --parents -t "$to")
}

# The slots 0..n-1 of a test run, each a copy of the build's (registered, stopped) prefix with a
# wineserver and an Xvfb display of its own, and the ctest resource spec that hands them out.
kv_start_slots() {
  local count=$1 base=$KV_BUILD_DIR/wineprefix i dir
  rm -rf "$KV_SLOTS_DIR"
  mkdir -p "$KV_SLOTS_DIR" || return 1
  local copies=() failed=0 pid
  for ((i = 0; i < count; i++)); do
    mkdir -p "$KV_SLOTS_DIR/$i" || return 1
    kv_copy_prefix "$base" "$KV_SLOTS_DIR/$i/prefix" &
    copies+=($!)
  done
  for pid in "${copies[@]}"; do
    wait "$pid" || failed=1
  done
  [ $failed -eq 0 ] || return 1
  local displays=()
  for ((i = 0; i < count; i++)); do
    kv_launch_xvfb "$KV_SLOTS_DIR/$i/display.fd"
    displays+=($KV_XVFB_PID)
  done
  for ((i = 0; i < count; i++)); do
    dir=$KV_SLOTS_DIR/$i
    kv_await_xvfb "$dir/display.fd" "${displays[$i]}" || return 1
    printf '%s\n' "$KV_XVFB_DISPLAY" >"$dir/display"
    WINEPREFIX=$dir/prefix wineserver -p </dev/null >/dev/null 2>&1 &
    KV_PIDS+=($!)
    KV_PREFIXES+=("$dir/prefix")
  done
  local warming=()
  for ((i = 0; i < count; i++)); do
    (
      export CTEST_RESOURCE_GROUP_0_SLOT="id:$i,slots:1"
      kv_slot_env && kv_warm_session
    ) &
    warming+=($!)
  done
  for pid in "${warming[@]}"; do
    wait "$pid" || failed=1
  done
  kv_write_resource_spec "$count" >"$KV_SLOTS_DIR/resources.json"
  return $failed
}

kv_write_resource_spec() {
  local count=$1 i sep=
  printf '{"version": {"major": 1, "minor": 0},\n "local": [{"slot": ['
  for ((i = 0; i < count; i++)); do
    printf '%s{"id": "%d", "slots": 1}' "$sep" "$i"
    sep=', '
  done
  printf ']}]}\n'
}

# Ends everything started here: Wine's processes of every prefix first, then our own background jobs.
kv_cleanup() {
  local prefix pid
  for prefix in "${KV_PREFIXES[@]}"; do
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
  done
  for pid in "${KV_PIDS[@]}"; do
    [ -n "$pid" ] && kill "$pid" >/dev/null 2>&1
  done
  for pid in "${KV_PIDS[@]}"; do
    [ -n "$pid" ] && wait "$pid" >/dev/null 2>&1
  done
  KV_PIDS=()
  KV_PREFIXES=()
}
