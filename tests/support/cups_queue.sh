#!/usr/bin/env bash
# A private CUPS server on loopback for the printing tests: its own
# configuration, spool and log folders under STATE_DIR, never the system's
# cupsd. Two raw queues write what they print to files:
#   orvo_receipts   the server's default, accepting jobs  -> STATE_DIR/out/orvo_receipts.prn
#   orvo_rejecting  not accepting jobs                    -> STATE_DIR/out/orvo_rejecting.prn
# The .prn file holds the last job; each job is also kept on its own as
# <queue>.prn.jobs/<job id>.prn, so a test can count the jobs a queue took.
# Clients find the server through STATE_DIR/env (CUPS_SERVER=127.0.0.1:<port>).
#
#   cups_queue.sh start STATE_DIR    start a server, write STATE_DIR/env
#   cups_queue.sh stop STATE_DIR     stop it and remove its files
#   cups_queue.sh ensure STATE_DIR   start one unless one runs
#   cups_queue.sh release STATE_DIR  stop the server only when `ensure` started it
set -euo pipefail

cmd=${1:?command}
state=$(realpath -m "${2:?state folder}")
cupsd=/usr/sbin/cupsd

running() {
  [ -f "$state/cupsd.pid" ] && kill -0 "$(cat "$state/cupsd.pid")" 2>/dev/null
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

write_config() {
  local port=$1 user group sysgroup=root
  user=$(id -un)
  group=$(id -gn)
  # As root, jobs run as lp as on an installed system; the two groups must differ.
  if [ "$(id -u)" -eq 0 ]; then user=lp; group=lp; fi
  if [ "$group" = root ]; then sysgroup=adm; fi
  mkdir -p "$state/conf/ppd" "$state/spool/tmp" "$state/cache" "$state/run/certs" "$state/log" "$state/out"
  # The system's filters with one backend of our own: "orvofile:<path>" writes
  # each job to <path> (cupsd's own file: device writes nothing for raw queues).
  mkdir -p "$state/bin/backend"
  for part in cgi-bin daemon driver filter monitor notifier; do
    [ -e /usr/lib/cups/$part ] && ln -sfn /usr/lib/cups/$part "$state/bin/$part"
  done
  cat >"$state/bin/backend/orvofile" <<'BACKEND'
#!/bin/sh
umask 022
if [ $# -eq 0 ]; then echo 'direct orvofile "Unknown" "Orvo test file"'; exit 0; fi
out=${DEVICE_URI#orvofile:}
jobs="$out.jobs"
mkdir -p "$jobs"
if [ $# -ge 6 ]; then cat "$6" >"$out.part"; else cat >"$out.part"; fi
cp "$out.part" "$jobs/$1.part"
mv "$jobs/$1.part" "$jobs/$1.prn"
mv "$out.part" "$out"
BACKEND
  chmod 755 "$state/bin" "$state/bin/backend" "$state/bin/backend/orvofile"
  chmod 777 "$state/out" "$state/spool/tmp"
  cat >"$state/conf/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
Browsing No
LogLevel warn
DefaultAuthType None
WebInterface No
MaxJobs 100
PreserveJobHistory No
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow from 127.0.0.1
  </Limit>
</Policy>
CONF
  cat >"$state/conf/cups-files.conf" <<CONF
ServerRoot $state/conf
RequestRoot $state/spool
TempDir $state/spool/tmp
CacheDir $state/cache
StateDir $state/run
ServerBin $state/bin
DataDir /usr/share/cups
AccessLog $state/log/access_log
ErrorLog $state/log/error_log
PageLog $state/log/page_log
Printcap $state/run/printcap
Sandboxing Relaxed
User $user
Group $group
SystemGroup $sysgroup
ConfigFilePerm 0644
LogFilePerm 0644
CONF
  cat >"$state/conf/printers.conf" <<CONF
<DefaultPrinter orvo_receipts>
Info Orvo test receipts
DeviceURI orvofile:$state/out/orvo_receipts.prn
State Idle
Accepting Yes
Shared No
</DefaultPrinter>
<Printer orvo_rejecting>
Info Orvo test queue refusing jobs
DeviceURI orvofile:$state/out/orvo_rejecting.prn
State Idle
Accepting No
Shared No
</Printer>
CONF
  printf 'CUPS_SERVER=127.0.0.1:%s\nORVO_TEST_CUPS_OUT=%s/out\n' "$port" "$state" >"$state/env"
}

# Jobs run as lp when the server runs as root: lp must reach the output folder.
open_path_for_lp() {
  [ "$(id -u)" -eq 0 ] || return 0
  local dir=$1
  while [ "$dir" != "/" ]; do chmod o+x "$dir"; dir=$(dirname "$dir"); done
}

start() {
  local port
  if running; then return 0; fi
  rm -rf "$state/conf" "$state/spool" "$state/cache" "$state/run" "$state/log" "$state/out"
  mkdir -p "$state"
  port=$(free_port)
  write_config "$port"
  open_path_for_lp "$state/out"
  # In the foreground of its own session, so its id is known and no test run holds it.
  setsid "$cupsd" -f -c "$state/conf/cupsd.conf" -s "$state/conf/cups-files.conf" \
    >"$state/log/cupsd.out" 2>&1 </dev/null &
  echo $! >"$state/cupsd.pid"
  for _ in $(seq 1 300); do
    if CUPS_SERVER=127.0.0.1:$port lpstat -p orvo_receipts >/dev/null 2>&1; then return 0; fi
    running || break
    sleep 0.1
  done
  echo "the test CUPS server did not start:" >&2
  cat "$state/log/error_log" >&2 2>/dev/null || true
  exit 1
}

stop() {
  if running; then
    local pid
    pid=$(cat "$state/cupsd.pid")
    kill "$pid"
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -rf "$state"
}

case "$cmd" in
  start) start ;;
  stop) stop ;;
  ensure)
    if ! running; then start; touch "$state/started-by-ensure"; fi ;;
  release)
    if [ -f "$state/started-by-ensure" ]; then stop; fi ;;
  *) echo "unknown command $cmd" >&2; exit 2 ;;
esac
