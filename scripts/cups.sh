#!/usr/bin/env bash
# Starts or stops a CUPS spooler with a PDF printer "VantrelPDF" as the default.
set -uo pipefail
pidfile=/tmp/vantrel-cupsd.pid
# lpstat -r exits 0 whether or not the scheduler runs; only its text tells.
running() { LC_ALL=C lpstat -r 2>/dev/null | grep -qx 'scheduler is running'; }
case ${1:-} in
  start)
    if ! command -v cupsd >/dev/null; then echo "cupsd is not installed" >&2; exit 1; fi
    if ! running; then
      cupsd -f >/tmp/vantrel-cupsd.log 2>&1 &
      echo $! >"$pidfile"
      for _ in $(seq 100); do running && break; sleep 0.1; done
    fi
    running || { echo "cupsd did not start" >&2; exit 1; }
    if ! lpstat -p VantrelPDF >/dev/null 2>&1; then
      lpadmin -p VantrelPDF -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null
    fi
    lpadmin -d VantrelPDF
    cupsenable VantrelPDF 2>/dev/null; cupsaccept VantrelPDF 2>/dev/null
    echo "CUPS is running with VantrelPDF as the default printer."
    ;;
  stop)
    if [ -f "$pidfile" ]; then kill "$(cat "$pidfile")" 2>/dev/null; rm -f "$pidfile"; fi
    ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
