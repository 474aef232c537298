#!/usr/bin/env bash
# The sway case of display_later.py: the program starts with no display, sway starts afterwards,
# and a later launch on sway hands over. sway refuses to run as root, so under root (as in CI)
# the whole case runs as the unprivileged user "hourward-test" (created on first use), on a
# private session bus of its own on which nothing starts by activation. What that user cannot
# read where the checkout lies (a private folder) is handed to it in a copy.
#
# Usage: display_later_sway.sh HOURWARD
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scripts=$here/../../../scripts
user=hourward-test
as_user=()
keyring=$scripts/with-keyring
case=$here/display_later.py
program=$1
if [ "$(id -u)" = 0 ]; then
  id "$user" >/dev/null 2>&1 || useradd --system --create-home --shell /usr/sbin/nologin "$user"
  as_user=(runuser -u "$user" --)
  handed_dir=$(mktemp -d)
  chmod 755 "$handed_dir"
  trap 'rm -rf "$handed_dir"' EXIT
  . "$scripts/lib/hand-to-user.sh"
  hand_to_user "$user" "$handed_dir" "$keyring" "$case" "$program" || exit 1
  keyring=${handed[0]} case=${handed[1]} program=${handed[2]}
fi
"${as_user[@]}" env -i PATH="$PATH" LANG=C.UTF-8 \
  "$keyring" --no-keyring /usr/bin/python3 "$case" --sway "$program"
