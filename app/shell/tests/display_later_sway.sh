#!/usr/bin/env bash
# The sway case of display_later.py: the program starts with no display, sway starts afterwards,
# and a later launch on sway hands over. sway refuses to run as root, so under root (as in CI)
# the whole case runs as the unprivileged user "hourward-test" (created on first use), on a
# private session bus of its own on which nothing starts by activation.
#
# Usage: display_later_sway.sh HOURWARD
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
user=hourward-test
as_user=()
if [ "$(id -u)" = 0 ]; then
  id "$user" >/dev/null 2>&1 || useradd --system --create-home --shell /usr/sbin/nologin "$user"
  as_user=(runuser -u "$user" --)
fi
exec "${as_user[@]}" env -i PATH="$PATH" LANG=C.UTF-8 \
  "$here/../../../scripts/with-keyring" --no-keyring \
  /usr/bin/python3 "$here/display_later.py" --sway "$1"
