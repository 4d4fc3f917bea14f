# The closing figures of tools/test, tools/run and tools/bench: their phases' durations, the
# build's summed step time and compiler cache hits; of tools/test also the test runs' summed time,
# the entries that passed only when run again, and the closing verdict.
# Source it; it defines functions only.

# The phases of this command in order: kv_phase <name> starts one and ends the one before; the
# last lasts until kv_phases_end, or until the figures are printed.
KV_PHASE_NAMES=()
KV_PHASE_STARTS=()
KV_PHASES_END=
kv_phase() {
  KV_PHASE_NAMES+=("$1")
  KV_PHASE_STARTS+=("$(date +%s)")
  KV_PHASES_END=
}
kv_phases_end() { KV_PHASES_END=$(date +%s); }

# The seconds of phase $1 (0 when it never started).
kv_phase_seconds() {
  local i end
  for i in "${!KV_PHASE_NAMES[@]}"; do
    [ "${KV_PHASE_NAMES[$i]}" = "$1" ] || continue
    end=${KV_PHASE_STARTS[$((i + 1))]:-${KV_PHASES_END:-$(date +%s)}}
    echo $((end - KV_PHASE_STARTS[i]))
    return
  done
  echo 0
}

# "<sum / wall>" with one decimal: how many ran at once on average.
kv_at_once() { awk -v s="$1" -v w="$2" 'BEGIN { printf "%.1f", w ? s / w : 0 }'; }

# "== durations: ..." of the phases so far, then "== build: ..." when a phase "build" ran: its
# steps summed from .ninja_log beside its wall time, and the compiler cache's verdicts.
kv_report_build() {
  [ ${#KV_PHASE_NAMES[@]} -gt 0 ] || return 0
  local name text= sep= total=0 seconds
  for name in "${KV_PHASE_NAMES[@]}"; do
    seconds=$(kv_phase_seconds "$name")
    text+="$sep$name ${seconds}s"
    sep=', '
    total=$((total + seconds))
  done
  printf '== durations: %s (total %ds)\n' "$text" "$total"
  case " ${KV_PHASE_NAMES[*]} " in *" build "*) ;; *) return 0 ;; esac
  local steps steps_sum hits misses uncached wall
  wall=$(kv_phase_seconds build)
  read -r steps steps_sum < <(kv_build_steps_time "$KV_BUILD_DIR/ninja_log.before")
  read -r hits misses uncached < <(kv_cache_stats "$KV_BUILD_DIR/ccache-stats.log")
  printf '== build: %d steps took %ds in all, in %ds of wall time (%s at once on average); compiler cache: %d hits, %d misses, %d not cacheable\n' \
    "$steps" "$steps_sum" "$wall" "$(kv_at_once "$steps_sum" "$wall")" "$hits" "$misses" "$uncached"
}

# "<steps> <seconds>": the build steps of this run in <build>/.ninja_log, against the copy $1 taken
# before it (ninja appends a line per output; it may compact the log at its start, keeping lines).
# A line that differs from an earlier one only in the output's recorded time is no step: ninja
# records build.ninja anew after the configure that wrote it, without running anything.
kv_build_steps_time() {
  local before=$1 log=$KV_BUILD_DIR/.ninja_log
  [ -r "$log" ] || { echo "0 0"; return; }
  [ -r "$before" ] || before=/dev/null
  awk -F'\t' '{ record = $1 FS $2 FS $4 FS $5 }
    FILENAME == ARGV[1] { seen[record] = 1; next }
    /^#/ || (record in seen) { next }
    { step = $1 FS $2 FS $5; if (!(step in counted)) { counted[step] = 1; steps++; sum += $2 - $1 } }
    END { printf "%d %.0f\n", steps, sum / 1000 }' "$before" "$log"
}

# "<hits> <misses> <other>": the compiler cache's verdicts in ccache's stats log $1 of this build.
kv_cache_stats() {
  [ -r "$1" ] || { echo "0 0 0"; return; }
  awk '/^# / { calls++ } /^(direct|preprocessed)_cache_hit$/ { hits++ } /^cache_miss$/ { misses++ }
       END { printf "%d %d %d\n", hits, misses, calls - hits - misses }' "$1"
}

# "<runs> <seconds>": the sum of the times of the test runs (retries too) in ctest's output $1.
kv_tests_time() {
  awk '/Test +#[0-9]+: / && / sec$/ { sum += $(NF - 1); runs++ }
       END { printf "%d %.0f\n", runs, sum }' "$1"
}

# The entries of ctest's output $1 (--repeat until-pass, --output-on-failure) whose first run
# failed and a later one passed, one per line: "<name>\t<first run's status>", then the last
# lines of that first run's output, each led by a tab.
kv_retried_entries() {
  awk -v keep=12 '
    function close_block() { capturing = "" }
    /^ +Start +[0-9]+: / || /^[0-9]+% tests passed/ { close_block(); next }
    /^ *([0-9]+\/[0-9]+ )? *Test +#[0-9]+: / {
      close_block()
      for (i = 1; i <= NF; i++) if ($i ~ /^#[0-9]+:$/) { name = $(i + 1); break }
      status = $0; sub(/^.* \.+ */, "", status); sub(/^\*\*\*/, "", status); gsub(/ +/, " ", status)
      if (status ~ /^Passed /) {
        if (failed[name] && !(name in retried)) { retried[name] = 1; order[++count] = name }
      } else if (!failed[name]++) {
        first[name] = status; capturing = name; lines[name] = 0
      }
      next
    }
    capturing != "" { text[capturing, ++lines[capturing]] = $0 }
    END {
      for (k = 1; k <= count; k++) {
        name = order[k]; printf "%s\t%s\n", name, first[name]
        last = lines[name]
        while (last > 0 && text[name, last] ~ /^[[:space:]]*$/) last--
        for (j = (last > keep ? last - keep + 1 : 1); j <= last; j++) printf "\t%s\n", text[name, j]
      }
    }' "$1"
}

# The entries that failed for good, from ctest's closing list in its output $1.
kv_failed_entries() {
  awk '/^The following tests FAILED:/ { listing = 1; next }
       listing && /^[[:space:]]+[0-9]+ - / { sub(/^[[:space:]]+[0-9]+ - /, ""); sub(/ \(.*$/, ""); print; next }
       listing { listing = 0 }' "$1"
}

# The closing lines of a test run whose ctest output is $1 and exit code $2: the retried entries
# with their first failures' last lines, then the verdict, naming every retry, as the last line.
kv_report_tests() {
  local log=$1 rc=$2 retried failed names
  retried=$(kv_retried_entries "$log")
  failed=$(kv_failed_entries "$log")
  names=$(printf '%s\n' "$retried" | awk -F'\t' '$1 != "" { printf "%s%s", sep, $1; sep = ", " }')
  if [ -n "$names" ]; then
    printf '== entries that passed only when run again, each with the last lines of its first run:\n'
    printf '%s\n' "$retried" | awk -F'\t' '$1 != "" { printf "-- %s (first run: %s)\n", $1, $2; next } { sub(/^\t/, "   | "); print }'
  fi
  local count=0 failures=0
  [ -n "$names" ] && count=$(printf '%s\n' "$retried" | grep -c -v "^$(printf '\t')")
  [ -n "$failed" ] && failures=$(printf '%s\n' "$failed" | grep -c .)
  if [ "$rc" -ne 0 ]; then
    if [ "$failures" -gt 0 ]; then
      printf '== FAILED: %d entries (%s)' "$failures" "$(printf '%s\n' "$failed" | paste -sd ' ')"
    else
      printf '== FAILED: ctest ended with code %d' "$rc"
    fi
    [ "$count" -gt 0 ] && printf '; %d passed only when run again: %s' "$count" "$names"
    printf '\n'
  elif [ "$count" -gt 0 ]; then
    printf '== passed, but %d entries only when run again: %s\n' "$count" "$names"
  else
    printf '== passed, no entry run again\n'
  fi
}
