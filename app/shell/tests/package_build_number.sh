#!/usr/bin/env bash
# debian/rules passes the package's build number to CMake: the number of releases in
# debian/changelog, never an empty value that would show "(0)" in the settings screen.
set -euo pipefail
cd "$1"
releases=$(dpkg-parsechangelog --all -S Version | wc -l)
configure=$(make --no-print-directory -n -f debian/rules override_dh_auto_configure)
if ! grep -q -- "-DHOURWARD_BUILD_NUMBER=$releases\b" <<<"$configure"; then
  echo "debian/rules does not pass -DHOURWARD_BUILD_NUMBER=$releases; it runs:" >&2
  echo "$configure" >&2
  exit 1
fi
if [ "$releases" -lt 1 ]; then
  echo "debian/changelog lists no release" >&2
  exit 1
fi
echo "build number $releases"
