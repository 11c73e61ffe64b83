# Sourced by the scripts: runs long steps quietly when nobody watches the output.
#
# quietly LOG WHAT COMMAND...: on a terminal runs COMMAND as it is; otherwise writes its
# output to LOG and prints one line for WHAT, with the warnings the output holds, and on a
# failure the tail of LOG.
quietly() {
  local log="$1" what="$2"
  shift 2
  if [ -t 1 ]; then
    "$@"
    return
  fi
  mkdir -p "$(dirname "$log")"
  local status=0
  "$@" >"$log" 2>&1 || status=$?
  local warnings
  warnings="$(grep -c 'warning:' "$log" || true)"
  if [ "$status" -ne 0 ]; then
    echo "$what: FAILED (status $status); the last lines of $log:"
    tail -n 40 "$log"
    return "$status"
  fi
  echo "$what: done, $warnings warnings (log: $log)"
  if [ "$warnings" -ne 0 ]; then grep 'warning:' "$log" | head -n 20; fi
}
