#!/usr/bin/env bash
# Builds the Debian package of Tumbra (dpkg-buildpackage -us -uc -b) from a copy of the source
# tree, so that the tree stays clean and the results land in build/package/ instead of beside
# the tree. Prints the path of the package it made.
# Usage: bash scripts/package.sh [OUTPUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
output=${1:-$source_dir/build/package}

bash scripts/install-deps.sh >&2

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
work=$(mktemp -d /tmp/tumbra-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
tree=$work/tumbra-$version
mkdir -p "$tree"
# The files of the project as they are now, committed or not, without builds and other leftovers.
git ls-files -z --cached --others --exclude-standard |
    (cd "$source_dir" && xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
    tar -C "$source_dir" --null -T - -cf - | tar -C "$tree" -xf -

# The project's tests run from scripts/test.sh (they need a display); the package builds the
# program alone, on two cores.
(
    cd "$tree"
    DEB_BUILD_OPTIONS="nocheck parallel=2 ${DEB_BUILD_OPTIONS:-}" \
        dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1
) || {
    tail -n 60 "$work/build.log" >&2
    echo "dpkg-buildpackage failed" >&2
    exit 1
}

mkdir -p "$output"
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
for f in "$work"/tumbra_"$version"_"$arch".deb "$work"/tumbra_"$version"_"$arch".changes \
    "$work"/tumbra_"$version"_"$arch".buildinfo "$work"/tumbra-dbgsym_"$version"_"$arch".deb; do
    [ -e "$f" ] && cp -f "$f" "$output/"
done
echo "$output/tumbra_${version}_${arch}.deb"
