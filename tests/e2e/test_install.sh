#!/usr/bin/env bash
# Installing like a desktop program: `cmake --install` into a fresh prefix, then a
# Debian package built by CPack from its own /usr tree, installed with apt, started
# from /usr/bin with its help from /usr/share/vantrel, and removed again.
source "$(dirname "$0")/lib.sh"

[ "$(e2e_cache_value CMAKE_BUILD_TYPE)" = Release ] && ! e2e_is_sanitizer_build ||
  e2e_skip "the install and package check runs once, in the release build"
e2e_need cmake cpack dpkg-deb

# ---- cmake --install ---------------------------------------------------------
PREFIX=$E2E_DIR/prefix
cmake --install "$E2E_BUILD" --prefix "$PREFIX" >"$E2E_DIR/install.log" 2>&1 ||
  e2e_fail "cmake --install failed: $(tail -5 "$E2E_DIR/install.log")"
echo "ok: cmake --install into $PREFIX"
installed() { [ -f "$PREFIX/$1" ] || { echo "  missing: $1" >&2; return 1; }; }
e2e_check "bin/vantrel is installed and executable" test -x "$PREFIX/bin/vantrel"
for f in share/vantrel/vantrel.hlp share/applications/org.vantrel.vantrel.desktop \
  share/metainfo/org.vantrel.vantrel.metainfo.xml share/icons/hicolor/scalable/apps/vantrel.svg \
  share/man/man1/vantrel.1.gz share/doc/vantrel/copyright share/doc/vantrel/changelog.gz; do
  e2e_check "$f is installed" installed "$f"
done
e2e_check "the design file type is installed" installed share/mime/packages/org.vantrel.vantrel.xml
if command -v update-mime-database >/dev/null; then
  e2e_check "cmake --install registers *.vantrel as application/x-vantrel" \
    grep -qx 'application/x-vantrel:\*\.vantrel' <(cut -d: -f2- "$PREFIX/share/mime/globs2")
fi
e2e_check "the menu entry opens design files" grep -qx 'MimeType=application/x-vantrel;' "$PREFIX/share/applications/org.vantrel.vantrel.desktop"
e2e_check "the installed help file is the one in the source tree" cmp -s "$PREFIX/share/vantrel/vantrel.hlp" "$E2E_SRC/data/vantrel.hlp"
for f in "$E2E_SRC"/data/examples/*.vantrel; do
  e2e_check "the example $(basename "$f") is installed as it is" cmp -s "$PREFIX/share/vantrel/examples/$(basename "$f")" "$f"
done
e2e_check "the installed program exports an installed example" \
  "$PREFIX/bin/vantrel" --export "$E2E_DIR/rose.png" --size 64x48 "$PREFIX/share/vantrel/examples/circle-rose.vantrel"
for s in 16 32 48 64 128 256; do
  f=share/icons/hicolor/${s}x$s/apps/vantrel.png
  e2e_check "$f is a ${s}x$s PNG" test "$(/usr/bin/identify -format '%m %wx%h' "$PREFIX/$f" 2>/dev/null)" = "PNG ${s}x$s"
done
if command -v desktop-file-validate >/dev/null; then
  e2e_check "desktop-file-validate accepts the menu entry" desktop-file-validate "$PREFIX/share/applications/org.vantrel.vantrel.desktop"
else
  echo "note: desktop-file-validate is not installed; the menu entry is not validated"
fi
if command -v appstreamcli >/dev/null; then
  # Not a single note, even a pedantic one; the network is not asked (the screenshot's
  # and the home page's addresses are therefore not fetched).
  clean_validation() {
    local out
    out=$("$@" 2>&1) || { echo "$out" >&2; return 1; }
    ! grep -Eq '^[EWIP]: ' <<<"$out" || { echo "$out" >&2; return 1; }
  }
  e2e_check "appstreamcli validates the metadata with no warning" \
    clean_validation appstreamcli validate --no-net --pedantic "$PREFIX/share/metainfo/org.vantrel.vantrel.metainfo.xml"
  e2e_check "appstreamcli validates the installed tree (metadata, menu entry, icons) with no warning" \
    clean_validation appstreamcli validate-tree --no-net --pedantic "$PREFIX"
  e2e_check "the component id names the menu entry and keeps the old one as provided" \
    grep -q '<provides>[[:space:]]*<id>vantrel.desktop</id>' <(tr -d '\n' <"$PREFIX/share/metainfo/org.vantrel.vantrel.metainfo.xml")
else
  echo "note: appstreamcli is not installed; the metadata is not validated"
fi
MAN=$PREFIX/share/man/man1/vantrel.1.gz
e2e_check "man -l renders the manual page without a warning" \
  bash -c "[ -z \"\$(MANWIDTH=80 man --warnings -l '$MAN' 2>&1 >/dev/null)\" ]"
MANTEXT=$(MANWIDTH=200 man -l "$MAN" 2>/dev/null)
# Every option and exit status that the program's own --help lists stands in the manual page.
HELPTEXT=$(QT_QPA_PLATFORM=offscreen "$PREFIX/bin/vantrel" --help 2>/dev/null)
OPTIONS=$(grep -oE '^ +(-[a-z?], )*--[a-z-]+' <<<"$HELPTEXT" | grep -oE -- '--[a-z-]+$')
STATUSES=$(grep -oE '^ +[0-9]+  ' <<<"$HELPTEXT" | tr -d ' ')
[ "$(wc -w <<<"$OPTIONS")" -ge 10 ] && [ "$(wc -w <<<"$STATUSES")" -ge 3 ] ||
  e2e_fail "vantrel --help listed too few options or exit statuses: $OPTIONS / $STATUSES"
for opt in $OPTIONS; do
  e2e_check "the manual page describes $opt" grep -qE -- "(^|[ ,])$opt( |,|$)" <<<"$MANTEXT"
done
for status in $STATUSES; do
  e2e_check "the manual page explains exit status $status" grep -qE "^ +$status( |$)" <<<"$MANTEXT"
done
e2e_check "the changelog is gzip, readable and names version 2.0.0" bash -c "zcat '$PREFIX/share/doc/vantrel/changelog.gz' | head -1 | grep -q '^vantrel (2\.0\.0)'"

# ---- a Debian package ----------------------------------------------------------
DEB_BUILD=$E2E_DIR/deb-build
e2e_log "configuring and building the package tree $DEB_BUILD"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$E2E_SRC" -B "$DEB_BUILD" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DVANTREL_TESTS=OFF -DVANTREL_BENCH=OFF >"$E2E_DIR/deb-configure.log" 2>&1 ||
  e2e_fail "configuring the package tree failed: $(tail -5 "$E2E_DIR/deb-configure.log")"
cmake --build "$DEB_BUILD" -j "$(nproc)" >"$E2E_DIR/deb-build.log" 2>&1 ||
  e2e_fail "building the package tree failed: $(grep -m5 -E 'error|Error' "$E2E_DIR/deb-build.log")"
(cd "$DEB_BUILD" && cpack -G DEB) >"$E2E_DIR/cpack.log" 2>&1 || e2e_fail "cpack -G DEB failed: $(tail -5 "$E2E_DIR/cpack.log")"
DEB=$(ls "$DEB_BUILD"/vantrel_*.deb 2>/dev/null | head -1)
[ -n "$DEB" ] || e2e_fail "cpack made no vantrel_*.deb"
echo "ok: cpack -G DEB made $(basename "$DEB") ($(stat -c %s "$DEB") bytes)"

dpkg-deb -I "$DEB" >"$E2E_DIR/deb-info.txt"
DEPENDS=$(sed -n 's/^ Depends: //p' "$E2E_DIR/deb-info.txt")
echo "   Depends: $DEPENDS"
e2e_check "the package is named vantrel, version 2.0.0" \
  grep -Eq '^ Package: vantrel$' "$E2E_DIR/deb-info.txt"
grep -Eq '^ Version: 2\.0\.0' "$E2E_DIR/deb-info.txt" || e2e_fail "the package version is not 2.0.0"
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libqt6printsupport6 libc6 libstdc\\+\\+6; do
  e2e_check "Depends names ${lib//\\/}" grep -Eq "(^|[ ,])$lib( |,|$)" <<<"$DEPENDS"
done
# The SVG icon engine is a Qt plugin, which the shared-library scan cannot see.
grep -Eq '(^|[ ,])libqt6svg6( |,|$)' <<<"$DEPENDS" ||
  echo "note: Depends does not name libqt6svg6, whose plugin draws the program's SVG icons"
dpkg-deb -c "$DEB" | awk '{ print $NF }' >"$E2E_DIR/deb-files.txt"
for f in ./usr/bin/vantrel ./usr/share/vantrel/vantrel.hlp ./usr/share/applications/org.vantrel.vantrel.desktop \
  ./usr/share/metainfo/org.vantrel.vantrel.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/vantrel.svg \
  ./usr/share/icons/hicolor/48x48/apps/vantrel.png ./usr/share/man/man1/vantrel.1.gz \
  ./usr/share/doc/vantrel/copyright ./usr/share/doc/vantrel/changelog.gz; do
  e2e_check "the package holds $f" grep -qx -- "$f" "$E2E_DIR/deb-files.txt"
done
e2e_check "the package holds the examples" grep -qx './usr/share/vantrel/examples/circle-rose.vantrel' "$E2E_DIR/deb-files.txt"
e2e_check "the package holds the design file type" grep -qx './usr/share/mime/packages/org.vantrel.vantrel.xml' "$E2E_DIR/deb-files.txt"
e2e_check "and no MIME cache of its own (the system's trigger builds it)" bash -c "! grep -q '^./usr/share/mime/mime.cache' '$E2E_DIR/deb-files.txt'"
e2e_check "the package holds no help file beside the program" bash -c "! grep -qx './usr/bin/vantrel.hlp' '$E2E_DIR/deb-files.txt'"
e2e_check "the maintainer is a real address" grep -Eq '^ Maintainer: Vantrel developers <developers@vantrel\.org>$' "$E2E_DIR/deb-info.txt"
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$DEB" >"$E2E_DIR/lintian.txt" 2>&1
  lintian_rc=$?
  sed 's/^/   lintian: /' "$E2E_DIR/lintian.txt" | grep -v 'root privileges' || true
  e2e_check "lintian finds no error in the package" bash -c "[ $lintian_rc -eq 0 ] && ! grep -q '^E: ' '$E2E_DIR/lintian.txt'"
else
  echo "note: lintian is not installed; the package is not checked by it"
fi

# ---- install it, run it, remove it ---------------------------------------------
if [ "$(id -u)" -ne 0 ]; then
  echo "note: not root, so the package is built and checked but not installed"
  exit 0
fi
if dpkg-query -W -f='${Status}' vantrel 2>/dev/null | grep -q 'install ok installed'; then
  echo "note: a vantrel package is installed already; it is left as it is and this one is not installed"
  exit 0
fi
e2e_need apt-get
E2E_EXTRA_CLEANUP="apt-get remove -y -o DPkg::Lock::Timeout=120 vantrel >/dev/null 2>&1 || dpkg -r vantrel >/dev/null 2>&1 || true"
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=120 "$DEB" \
  >"$E2E_DIR/apt-install.log" 2>&1 || e2e_fail "apt-get install of the package failed: $(tail -5 "$E2E_DIR/apt-install.log")"
e2e_check "apt-get installed the package" bash -c "dpkg-query -W -f='\${Status}' vantrel | grep -q 'install ok installed'"
if [ -f /usr/share/mime/globs2 ]; then
  e2e_check "the installed package registers *.vantrel as application/x-vantrel" \
    grep -q '^[0-9]*:application/x-vantrel:\*\.vantrel$' /usr/share/mime/globs2
fi
e2e_check "/usr/bin/vantrel is there" test -x /usr/bin/vantrel
e2e_check "its help file is at /usr/share/vantrel/vantrel.hlp and none beside it" \
  bash -c "[ -f /usr/share/vantrel/vantrel.hlp ] && [ ! -e /usr/bin/vantrel.hlp ]"

e2e_start_x 1280x1024
e2e_start_app /usr/bin/vantrel
echo "ok: /usr/bin/vantrel shows its main window ('$(e2e_title)')"
xdotool windowactivate --sync "$E2E_WID" 2>/dev/null || true
e2e_keys alt+h c
HELP=$(e2e_wait_window '^Vantrel Help' 30) || e2e_fail "Help > Contents opened no help window"
e2e_check "Help > Contents finds the help in /usr/share/vantrel and shows the contents" \
  e2e_retry 10 bash -c "xdotool getwindowname $HELP | grep -qx 'Vantrel Help - Vantrel Help: Contents'"
xdotool windowactivate --sync "$E2E_WID" 2>/dev/null || true
e2e_keys alt+f m Return
e2e_check "File > Open Example opens the first installed example (the circle rose)" \
  e2e_retry 20 bash -c "xdotool getwindowname $E2E_WID | grep -qx 'Vantrel: Circle'"
e2e_click EndButton
rc=$(e2e_wait_app_exit 30) || e2e_fail "the End button did not end the installed program"
e2e_check "the installed program ends cleanly" test "$rc" -eq 0

# An example named on the command line opens as an untitled copy, like one from the menu.
printf '#!/bin/sh\nexec /usr/bin/vantrel /usr/share/vantrel/examples/hexagon-corners.vantrel\n' >"$E2E_DIR/open-example.sh"
chmod +x "$E2E_DIR/open-example.sh"
e2e_start_app "$E2E_DIR/open-example.sh"
e2e_check "vantrel /usr/share/vantrel/examples/hexagon-corners.vantrel shows it, untitled" \
  e2e_retry 20 bash -c "xdotool getwindowname $E2E_WID | grep -qx 'Vantrel: Hexagon, Corners, Full Line'"
e2e_click EndButton
rc=$(e2e_wait_app_exit 30) || e2e_fail "the End button did not end the installed program"
e2e_check "it ends at once, with nothing to save" test "$rc" -eq 0

DEBIAN_FRONTEND=noninteractive apt-get remove -y -o DPkg::Lock::Timeout=120 vantrel >"$E2E_DIR/apt-remove.log" 2>&1 ||
  dpkg -r vantrel >>"$E2E_DIR/apt-remove.log" 2>&1 || e2e_fail "removing the package failed"
E2E_EXTRA_CLEANUP=
e2e_check "removing the package takes /usr/bin/vantrel and its help away" \
  bash -c "[ ! -e /usr/bin/vantrel ] && [ ! -e /usr/share/vantrel/vantrel.hlp ]"
