# The figures at the end of tools/test: the build's summed step time and compiler cache hits, the
# test runs' summed time, the entries that passed only when run again, and the closing verdict.
# Source it; it defines functions only.

# "<steps> <seconds>": the build steps of this run in <build>/.ninja_log, against the copy $1 taken
# before it (ninja appends a line per output; it may compact the log at its start, keeping lines).
kv_build_steps_time() {
  local before=$1 log=$KV_BUILD_DIR/.ninja_log
  [ -r "$log" ] || { echo "0 0"; return; }
  [ -r "$before" ] || before=/dev/null
  awk -F'\t' 'FILENAME == ARGV[1] { seen[$0] = 1; next }
    /^#/ || ($0 in seen) { next }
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
