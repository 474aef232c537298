#!/usr/bin/env bash
# Whether a screenshot shows an alert a person can read: the texts given must all be read by OCR
# (tesseract) in the picture. For every end-to-end alert test, whatever the desktop:
#
#   shows_alert.sh PICTURE TEXT...       e.g. shows_alert.sh shot.png Standup seconds \
#                                              "Join meeting" "I’m ready" "Remind me in 30 seconds"
#
# PICTURE is any image netpbm reads (PNG, PPM as grim writes it, XWD as xwd and Xvfb -fbdir write).
# Exit status 0 when every TEXT was read; otherwise 1, naming on standard error the texts missing
# and what was read. Texts are compared without case, spaces or punctuation, so "I’m ready" read
# as "Im ready" counts. A TEXT of alternatives split by "|" ("seconds|minutes") asks for any one. The alert mixes pale text on its dark backdrop with dark text on the
# bright primary button, which no single binarisation reads both of, so the picture is read in
# three forms (as it is, and doubled in size and thresholded at two levels, the brighter
# inverted) and the readings are joined.
set -euo pipefail
# One thread: the tests run beside others on small machines, and a picture is read in a second.
export OMP_THREAD_LIMIT=1

[ $# -ge 2 ] || { echo "usage: shows_alert.sh PICTURE TEXT..." >&2; exit 64; }
picture=$1
shift
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# only letters and digits, lower case
squeeze() { tr '[:upper:]' '[:lower:]' | tr -cd '[:alnum:]'; }

anytopnm "$picture" 2>/dev/null | ppmtopgm >"$dir/grey.pgm" ||
  { echo "shows_alert.sh: cannot read $picture" >&2; exit 1; }
pnmscale 2 "$dir/grey.pgm" >"$dir/double.pgm"
pgmtopbm -threshold -value 0.45 "$dir/double.pgm" >"$dir/mid.pbm"
pgmtopbm -threshold -value 0.6 "$dir/double.pgm" | pnminvert >"$dir/bright.pbm"
for form in grey.pgm mid.pbm bright.pbm; do
  tesseract "$dir/$form" - 2>/dev/null || true
done >"$dir/read"

read_text=$(squeeze <"$dir/read")
missing=()
for text in "$@"; do
  found=
  IFS='|' read -ra choices <<<"$text"
  for choice in "${choices[@]}"; do
    wanted=$(printf '%s' "$choice" | squeeze)
    [[ "$read_text" == *"$wanted"* ]] && found=1
  done
  [ -n "$found" ] || missing+=("$text")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "shows_alert.sh: not read in $picture: $(printf '"%s" ' "${missing[@]}")" >&2
  echo "--- what OCR read" >&2
  grep -v '^[[:space:]]*$' "$dir/read" | sort -u >&2
  exit 1
fi
