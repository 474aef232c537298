# Sourced by the wrappers that run a command as the unprivileged test user (sway refuses root):
# the command's files may sit in a checkout the user cannot reach (a private folder, a home of
# mode 0750). Each such argument is copied into a folder the user can read: a program alone, a
# script with the folder it sits in (its siblings are sourced and run from there).
#
#   hand_to_user USER FOLDER ARG...   sets the array `handed` to the arguments to run with.

hand_to_user() {
  local user=$1 folder=$2 arg n=0 copy
  shift 2
  handed=()
  for arg in "$@"; do
    if [ -e "$arg" ] && ! runuser -u "$user" -- test -r "$arg"; then
      n=$((n + 1))
      copy="$folder/$n"
      mkdir -p "$copy"
      if head -c 4 "$arg" | cmp -s - <(printf '\177ELF'); then
        cp -p "$arg" "$copy/"
      else
        cp -pR "$(dirname "$arg")/." "$copy/"
      fi
      chmod -R a+rX "$copy"
      arg="$copy/$(basename "$arg")"
      if ! runuser -u "$user" -- test -r "$arg"; then
        echo "the test user $user cannot read $arg, a copy of a file in a folder closed to it;" \
          "make $folder reachable by it (every folder above needs the x right for others)" >&2
        return 1
      fi
    fi
    handed+=("$arg")
  done
}
