#!/bin/sh
# sandbox.sh FOLDER... -- PROGRAM [ARG...]: runs PROGRAM, in FOLDER (the first), in a
# private mount namespace where every file system is read-only except the FOLDERs.
# Whatever the program is driven to do (rename, delete or create through its file
# dialogs), nothing outside them can change. Needs to run as root; exits 77 when the
# namespace cannot be made.
set -eu
if [ "${VANTREL_SANDBOXED:-}" != 1 ]; then
  VANTREL_SANDBOXED=1 exec unshare --mount --propagation private -- sh "$0" "$@" || exit 77
fi
unset VANTREL_SANDBOXED
keep=
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  [ -d "$1" ] || { echo "sandbox.sh: $1 is not a folder" >&2; exit 2; }
  mount --bind "$1" "$1" || exit 77
  keep="$keep$(realpath "$1")
"
  [ -n "${first:-}" ] || first=$1
  shift
done
[ "${1:-}" = -- ] || { echo "usage: sandbox.sh FOLDER... -- PROGRAM [ARG...]" >&2; exit 2; }
shift
# Each writable mount but the kept folders becomes read-only; the kernel's own stay.
awk '{ for (i = 7; i <= NF; i++) if ($i == "-") { print $5 "\t" $6 "\t" $(i + 1); break } }' /proc/self/mountinfo |
  while IFS="$(printf '\t')" read -r point options type; do
    point=$(printf '%b' "$(echo "$point" | sed 's/\\\([0-7][0-7][0-7]\)/\\0\1/g')")
    case ",$options," in *,ro,*) continue ;; esac
    case $type in proc | sysfs | cgroup | cgroup2 | devpts | mqueue | securityfs | debugfs | tracefs | bpf) continue ;; esac
    case $point in /proc | /proc/* | /sys | /sys/*) continue ;; esac
    if printf '%s' "$keep" | grep -qxF -- "$point"; then continue; fi
    mount -o remount,bind,ro "$point" || exit 77
  done || exit 77
cd "$first"
exec "$@"
