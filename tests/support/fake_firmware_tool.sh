#!/bin/sh
# Stands in for the external firmware tool, and for chmod when installed under that name:
# appends its name and arguments (tab-separated) as one line to $FAKE_TOOL_LOG, then writes
# FAKE_TOOL_<STEP>_STDERR to standard error and exits with FAKE_TOOL_<STEP>_STATUS, or hangs when
# FAKE_TOOL_<STEP>_HANG is set. STEP is CHMOD, INSTALL or DFU. A chmod that succeeds really
# changes the mode.
name=${0##*/} # no subshell: the call is recorded as early as possible
case "$name" in
chmod) step=CHMOD ;;
*) if [ "$1" = install ]; then step=INSTALL; else step=DFU; fi ;;
esac
# One write, so a run killed early leaves its whole line or none.
tab='	'
line=$name
for arg in "$@"; do line="$line$tab$arg"; done
printf '%s\n' "$line" >>"$FAKE_TOOL_LOG"
eval "err=\${FAKE_TOOL_${step}_STDERR:-}"
eval "status=\${FAKE_TOOL_${step}_STATUS:-0}"
eval "hang=\${FAKE_TOOL_${step}_HANG:-}"
[ -n "$err" ] && printf '%b' "$err" >&2
[ -n "$hang" ] && exec sleep 600
# A successful chmod still does its job, so the tool can run afterwards.
[ "$step" = CHMOD ] && [ "$status" = 0 ] && exec /bin/chmod "$@"
exit "$status"
