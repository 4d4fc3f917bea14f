# What Wine says in a program's output. Source it; it defines functions only.

# Prints the first line of Wine's report of an unhandled exception ("wine: Unhandled ...") in the
# file $1; fails when the file holds none.
kv_crash_line() {
  local line
  line=$(grep -a -m 1 'wine: Unhandled' "$1" 2>/dev/null) || return 1
  printf '%s\n' "${line%$'\r'}"
}
