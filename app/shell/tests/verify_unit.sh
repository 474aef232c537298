#!/bin/sh
# Reads the systemd user unit as systemd itself does (syntax, known settings, an executable
# ExecStart) and fails on any complaint, warnings included.
#
#   verify_unit.sh <systemd-analyze> <unit file>
set -u
analyze=$1
unit=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/hourward-unit.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
mkdir -m 0700 "$scratch/run"
status=0
messages=$(XDG_RUNTIME_DIR="$scratch/run" HOME="$scratch" "$analyze" verify --user "$unit" 2>&1) ||
    status=$?
if [ "$status" -ne 0 ] || [ -n "$messages" ]; then
    printf '%s\n' "$messages" >&2
    exit 1
fi
