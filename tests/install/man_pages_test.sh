#!/usr/bin/env bash
# Each manual page names every option its program's --help prints, and no
# long option the program does not have; it carries the project's version and
# renders without a warning where groff is installed.
#   man_pages_test.sh SOURCE-DIR VERSION PROGRAM...
set -euo pipefail
source_dir=$1 version=$2
shift 2
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# Long options anywhere in the text, short ones where an option list names
# them ("  -h, --help"), so that game arguments in examples ('-- -fsr') are
# not taken for options.
options_of_help() {
  { grep -oE -- '--[a-z][a-z-]*' || true; } <<<"$1"
  { grep -oE -- '^ +-[a-zA-Z],' | tr -d ' ,' || true; } <<<"$1"
}

for program in "$@"; do
  name=$(basename "$program")
  page="$source_dir/man/$name.1"
  [ -f "$page" ] || { fail "$name has no manual page"; continue; }
  help=$("$program" --help 2>&1) || fail "$name --help exited with an error"
  # The page's text with troff's escaped minus signs and font changes undone.
  text=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' "$page")
  help_options=$(options_of_help "$help" | sort -u)
  [ -n "$help_options" ] || fail "no options found in $name --help"
  for option in $help_options; do
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$text" ||
      fail "$name.1 does not mention $option"
  done
  for option in $({ grep -oE -- '--[a-z][a-z-]*' || true; } <<<"$text" | sort -u); do
    grep -qxF -- "$option" <<<"$help_options" ||
      fail "$name.1 names $option, which $name --help does not"
  done
  grep -q "^\.TH .*\"Velmora $version\"" "$page" ||
    fail "$name.1 does not give the version $version in its .TH line"
  if command -v groff >/dev/null; then
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "$name.1 renders with warnings: $warnings"
  fi
done
[ "$failed" -eq 0 ] && echo "manual pages match --help"
exit "$failed"
