#!/usr/bin/env bash
# Fetches JUCE 8 (Debian trixie's source package) and the free VST2 interface
# headers (fst-dev) into third_party/, using the mirror this machine's apt
# configuration already points at. Safe to run repeatedly. Only the two source
# trees stay in third_party/: apt's lists and downloads for this private source
# list live in a temporary folder that is removed when the script ends.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
third="$root/third_party"
want_juce="8.0.6+ds-2"
mkdir -p "$third"
# Earlier versions kept that apt state in third_party/.apt.
rm -rf "$third/.apt"

if [ -f "$third/juce/CMakeLists.txt" ] && [ -f "$third/fst/pluginterfaces/fst/fst.h" ]; then
    exit 0
fi

mirror=""
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    mirror=$(awk '/^URIs:/ { for (i = 2; i <= NF; ++i) if ($i !~ /security/) { print $i; exit } }' "$f")
    [ -n "$mirror" ] && break
done
if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
    mirror=$(awk '$1 == "deb" && $2 !~ /security/ { print $2; exit }' /etc/apt/sources.list)
fi
if [ -z "$mirror" ]; then
    echo "fetch-deps: no Debian mirror found in the apt configuration" >&2
    exit 1
fi

apt_dir=$(mktemp -d "${TMPDIR:-/tmp}/kesmo-fetch-deps.XXXXXX")
trap 'rm -rf "$apt_dir"' EXIT
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
printf 'deb-src %s trixie main\ndeb %s trixie main\n' "$mirror" "$mirror" > "$apt_dir/sources.list"
opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o Dir::Etc::sourceparts=/dev/null
      -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
      -o APT::Sandbox::User=root -o APT::Architecture=amd64 -o "APT::Architectures::=amd64")
apt-get "${opts[@]}" -qq update

if [ ! -f "$third/juce/CMakeLists.txt" ]; then
    versions=$(apt-cache "${opts[@]}" showsrc juce 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -V -r)
    version=""
    if echo "$versions" | grep -qx "$want_juce"; then
        version=$want_juce
    else
        version=$(echo "$versions" | grep -E '^8\.' | head -n 1 || true)
        if [ -z "$version" ]; then
            echo "fetch-deps: Debian offers no JUCE 8 source package (found: $versions)" >&2
            exit 1
        fi
        echo "fetch-deps: warning: juce $want_juce is gone from the archive, using $version" >&2
    fi
    work="$apt_dir/src"
    rm -rf "$work" && mkdir -p "$work"
    (cd "$work" && apt-get "${opts[@]}" -qq source --download-only "juce=$version")
    rm -rf "$third/juce"
    dpkg-source --no-check -x "$work"/juce_*.dsc "$third/juce" > /dev/null
    rm -rf "$work" "$third"/juce_*.orig.tar.*
fi

if [ ! -f "$third/fst/pluginterfaces/fst/fst.h" ]; then
    work="$apt_dir/deb"
    rm -rf "$work" && mkdir -p "$work"
    (cd "$work" && apt-get "${opts[@]}" -qq download fst-dev)
    rm -rf "$third/fst.deb.d" && dpkg-deb -x "$work"/fst-dev_*.deb "$third/fst.deb.d"
    src=$(dirname "$(find "$third/fst.deb.d" -name fst.h -path '*pluginterfaces/fst/*' | head -n 1)")
    rm -rf "$third/fst" && mkdir -p "$third/fst/pluginterfaces"
    cp -r "$src" "$third/fst/pluginterfaces/fst"
    rm -rf "$third/fst.deb.d" "$work"
fi
