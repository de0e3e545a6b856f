#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what the desktop reads of it: the menu
# entry and the AppStream description pass their validators, the icon is there in every size,
# the manual page formats without a warning, and the installed program answers its command line.
#   usage: tests/install/validate.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
id=org.varedida.Varedida

desktop-file-validate "$share/applications/$id.desktop" || fail "the menu entry"
grep -q '^Exec=varedida %f$' "$share/applications/$id.desktop" || fail "the menu entry's command"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" || fail "the AppStream file"

[ -s "$share/icons/hicolor/scalable/apps/varedida.svg" ] || fail "the SVG icon"
for size in 16 22 24 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x${size}/apps/varedida.png
    [ -s "$png" ] || fail "the ${size}px icon"
    # The PNG header's width and height (big-endian, bytes 16 to 23).
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size}px icon is ${w}x${h}"
done

for page in varedida varedida-say; do
    warnings=$(groff -man -ww -z -Tutf8 "$share/man/man1/$page.1" 2>&1) || fail "the manual page of $page"
    [ -z "$warnings" ] || fail "the manual page of $page: $warnings"
done

# The installed program finds its data beside it and answers its command line.
[ -s "$share/varedida/viewers/lib/pdfjs-dist/pdf.min.js" ] || fail "the viewers' libraries"
[ -s "$share/varedida/viewers/lib/pdfjs-dist/LICENSE" ] || fail "the viewers' licences"
export QT_QPA_PLATFORM=offscreen
[ "$("$prefix/bin/varedida" --version)" = "Varedida 3.0" ] || fail "--version"
"$prefix/bin/varedida" --help | grep -q '\[FILE\]' || fail "--help"
set +e
"$prefix/bin/varedida" --no-such-option 2>/dev/null
status=$?
"$prefix/bin/varedida" one two 2>/dev/null
status2=$?
set -e
[ "$status" = 2 ] || fail "an unknown option exits with $status, not 2"
[ "$status2" = 2 ] || fail "two files exit with $status2, not 2"
# The command-line reader: installed, and it speaks into a file without a window.
[ "$("$prefix/bin/varedida-say" --version)" = "varedida-say 3.0" ] || fail "varedida-say --version"
"$prefix/bin/varedida-say" --text "Installed." -o "$prefix/installed.wav" || fail "varedida-say -o"
[ -s "$prefix/installed.wav" ] || fail "varedida-say wrote no file"
echo "install: all checks passed"
