#!/usr/bin/env bash
# Runs a test program the way users run the client: on an X display of its own (Xvfb) with a
# window manager (openbox), as a user without privileges. As root (CI runs the suites as root) the
# program runs as the user "velmora-desktop", made here when it is missing, else as "nobody".
# The environment is passed on (GTEST_FILTER picks the case); the display, home, runtime and
# temporary folders are the run's own. Ends with 77 (CTest's "skipped"), saying why, where such a
# desktop cannot be had here.
#   run_on_desktop.sh <test program> [arguments...]
set -euo pipefail
program="$1"
shift

skip() {
  echo "run_on_desktop: skipped: $*" >&2
  exit 77
}

for tool in Xvfb openbox xprop setpriv; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is missing (scripts/setup installs it)"
done

work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-desktop-XXXXXX")"
chmod 755 "$work"
started=()
cleanup() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The user the program runs as.
run_as=()
owner=""
if [ "$(id -u)" -eq 0 ]; then
  user="velmora-desktop"
  if ! getent passwd "$user" >/dev/null; then
    useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" \
      >/dev/null 2>&1 || true
  fi
  getent passwd "$user" >/dev/null || user="nobody"
  getent passwd "$user" >/dev/null || skip "no user without privileges to run as (neither velmora-desktop nor nobody)"
  uid="$(id -u "$user")"
  gid="$(id -g "$user")"
  run_as=(setpriv --reuid="$uid" --regid="$gid" --clear-groups --)
  owner="$uid:$gid"
  "${run_as[@]}" test -x "$program" ||
    skip "the user $user cannot run $program (is the build folder readable by every user?)"
fi

# A display of its own: Xvfb takes a display number only when no other server holds it, and writes
# it to the given descriptor once it accepts connections; a taken number ends it at once. The
# numbers start far from the low ones that people and other scripts pick by hand.
mkfifo "$work/ready"
display=""
first=$((200 + RANDOM % 600))
for number in $(seq "$first" $((first + 40))); do
  Xvfb ":$number" -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset \
    3>"$work/ready" >"$work/xvfb.log" 2>&1 &
  server=$!
  got=""
  read -r -t 60 got <"$work/ready" || true
  if [ "$got" = "$number" ]; then
    started+=("$server")
    display=":$number"
    break
  fi
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
done
[ -n "$display" ] || skip "no X display could be started (Xvfb: $(tail -n 3 "$work/xvfb.log" 2>/dev/null))"
export DISPLAY="$display"

# The folders of the user's session.
mkdir -p "$work/home" "$work/runtime" "$work/tmp"
chmod 700 "$work/runtime"
[ -z "$owner" ] || chown -R "$owner" "$work/home" "$work/runtime" "$work/tmp"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME

# The window manager, in the user's session; the program starts once it has taken the display.
"${run_as[@]}" openbox --sm-disable >"$work/openbox.log" 2>&1 &
started+=("$!")
for _ in $(seq 1 600); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  kill -0 "${started[-1]}" 2>/dev/null || skip "the window manager did not start: $(tail -n 3 "$work/openbox.log")"
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" ||
  skip "the window manager did not take the display"

export QT_QPA_PLATFORM=xcb
set +e
"${run_as[@]}" "$program" "$@"
status=$?
set -e
exit $status
