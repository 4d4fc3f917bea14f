# Shared set-up of tools/test and tools/run: packages, build, a private Wine prefix, a display,
# and the clean-up of every process started here. Source it; it defines functions only.

KV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
KV_BUILD_DIR=${KV_BUILD_DIR:-$KV_ROOT/build}
export KV_BUILD_DIR
KV_PACKAGES=(g++-mingw-w64-x86-64-posix mingw-w64-tools libwine-dev wine wine64 xvfb cmake
             ninja-build libboost-dev googletest ccache imagemagick socat)
KV_WINE=/usr/lib/wine/wine64

kv_now() { date +%s; }
kv_log() { printf '== %s\n' "$*"; }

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

kv_build() {
  local jobs
  jobs=${KV_JOBS:-$(nproc)}
  cmake -S "$KV_ROOT" -B "$KV_BUILD_DIR" -G Ninja ${KV_CMAKE_ARGS:-} >/dev/null || return 1
  cmake --build "$KV_BUILD_DIR" -j "$jobs" || return 1
}

kv_wine_env() {
  export WINEPREFIX=$KV_BUILD_DIR/wineprefix
  export WINEARCH=win64
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
}

# A fresh prefix, settled before the first COM activation; a crash never waits on a dialog.
kv_fresh_prefix() {
  kv_wine_env
  wineserver -k >/dev/null 2>&1
  rm -rf "$WINEPREFIX"
  "$KV_WINE" wineboot --init >/dev/null 2>&1 || return 1
  wineserver -w
  "$KV_WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  "$KV_WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /t REG_SZ /d 1 /f >/dev/null 2>&1
  wineserver -w
}

KV_PIDS=()

# Keeps one wineserver up while programs run, so each start is cheap.
kv_start_wineserver() {
  wineserver -p &
  KV_PIDS+=($!)
}

# Xvfb on a free display number, for windowed tests.
kv_start_display() {
  local n=90
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  KV_PIDS+=($!)
  export DISPLAY=":$n"
  local i
  for i in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && return 0
    sleep 0.1
  done
  echo "Xvfb did not start on :$n" >&2
  return 1
}

# Starts the session's own Wine services (services.exe, rpcss, the desktop) from a process whose
# output goes nowhere. Started by a test instead, they would inherit its output pipe and keep
# ctest waiting for it to close long after the test has ended.
kv_warm_session() {
  "$KV_WINE" cmd.exe /c exit </dev/null >/dev/null 2>&1
}

# Ends everything started here: Wine's processes first, then our own background jobs.
kv_cleanup() {
  if [ -n "${WINEPREFIX:-}" ]; then
    wineserver -k >/dev/null 2>&1
  fi
  local pid
  for pid in "${KV_PIDS[@]}"; do
    kill "$pid" >/dev/null 2>&1
  done
  for pid in "${KV_PIDS[@]}"; do
    wait "$pid" >/dev/null 2>&1
  done
  KV_PIDS=()
}
