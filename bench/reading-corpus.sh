#!/bin/sh
# Assembles the corpus of bench_reading_text in the given folder: manuals and READMEs as Debian
# ships them, taken from the packages (downloaded and unpacked, not installed), uncompressed.
#   bench/reading-corpus.sh /tmp/corpus
set -eu
corpus=${1:?usage: reading-corpus.sh FOLDER}
mkdir -p "$corpus"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# package  path inside it  name in the corpus
files='
bzip2-doc            usr/share/doc/bzip2/manual.pdf.gz                      bzip2-manual.pdf
libtasn1-doc         usr/share/doc/libtasn1-doc/libtasn1.pdf                libtasn1.pdf
nettle-dev           usr/share/doc/nettle-dev/nettle.pdf.gz                 nettle.pdf
shared-mime-info     usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf shared-mime-info-spec.pdf
fontconfig           usr/share/doc/fontconfig/fontconfig-user.pdf.gz        fontconfig-user.pdf
gnucobol3            usr/share/doc/gnucobol3/gnucobol.pdf.gz                gnucobol.pdf
debian-reference-en  usr/share/debian-reference/debian-reference.en.pdf     debian-reference.en.pdf
debian-reference-ja  usr/share/debian-reference/debian-reference.ja.pdf     debian-reference.ja.pdf
zstd                 usr/share/doc/zstd/README.md.gz                        zstd-README.md
apt                  usr/share/doc/apt/README.md.gz                         apt-README.md
bats                 usr/share/doc/bats/README.md.gz                        bats-README.md
at-spi2-core         usr/share/doc/at-spi2-core/README.md.gz                at-spi2-core-README.md
iso-codes            usr/share/doc/iso-codes/README.md.gz                   iso-codes-README.md
'
echo "$files" | while read -r package path name; do
    [ -n "$package" ] || continue
    [ -f "$corpus/$name" ] && continue
    (cd "$work" && apt-get download "$package" >/dev/null 2>&1) || {
        echo "cannot download $package" >&2
        continue
    }
    dpkg-deb -x "$work"/"$package"_*.deb "$work/$package"
    case "$path" in
    *.gz) gzip -dc "$work/$package/$path" >"$corpus/$name" ;;
    *) cp "$work/$package/$path" "$corpus/$name" ;;
    esac
    rm -rf "$work/$package" "$work"/"$package"_*.deb
    echo "$name"
done
