#!/bin/sh
# The man pages in English (MAN_DIR) and in French (MAN_DIR/fr), page by page: the same sections
# in the same order, the same options, no groff warning, and no title of the window stretched
# where the text is laid out (a \~ between its words stretches as a blank does).
#   man_pages_test.sh MAN_DIR
set -eu
dir=$1
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# A section's name in French, for the English one.
french_section() {
  case $1 in
  NAME) echo NOM ;;
  FILES) echo FICHIERS ;;
  FINDINGS) echo CONSTATS ;;
  OUTPUT) echo SORTIES ;;
  EXAMPLES) echo EXEMPLES ;;
  'EXIT STATUS') echo 'CODE DE SORTIE' ;;
  'SEE ALSO') echo 'VOIR AUSSI' ;;
  SYNOPSIS | DESCRIPTION | OPTIONS | CONSOLE) echo "$1" ;;
  *) echo "(no French name for $1: add it to man_pages_test.sh)" ;;
  esac
}
sections() { sed -n 's/^\.SH *"\{0,1\}\([^"]*\)"\{0,1\} *$/\1/p' "$1"; }
# Every option the page names, once: a roff \- starting a word, with its letters.
options() {
  grep -oE '(^|[^A-Za-z0-9])(\\-){1,2}[a-z][a-z-]*' "$1" | sed 's/^[^\\]*//' | LC_ALL=C sort -u
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for english in "$dir"/*.1; do
  page=$(basename "$english")
  french=$dir/fr/$page
  [ -f "$french" ] || { fail "$page has no French page"; continue; }
  sections "$english" | while read -r section; do french_section "$section"; done >"$work/expected"
  sections "$french" >"$work/seen"
  diff -u "$work/expected" "$work/seen" >"$work/diff" ||
    fail "the sections of fr/$page are not those of $page: $(cat "$work/diff")"
  options "$english" >"$work/expected"
  options "$french" >"$work/seen"
  [ -s "$work/expected" ] || fail "$page names no option"
  diff -u "$work/expected" "$work/seen" >"$work/diff" ||
    fail "the options of fr/$page are not those of $page: $(cat "$work/diff")"
  for source in "$english" "$french"; do
    ! grep -n '\\~' "$source" >"$work/found" || fail "$source: \\~ stretches: $(cat "$work/found")"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$source" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$source: $warnings"
    # A title quoted on one line shows its words one blank apart, as on the window.
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$source" 2>/dev/null >"$work/shown"
    ! grep -n '«[^»]*  [^»]*»\|«  \|  »' "$work/shown" >"$work/found" ||
      fail "$source: stretched titles: $(cat "$work/found")"
  done
done
for french in "$dir"/fr/*.1; do
  [ -f "$dir/$(basename "$french")" ] || fail "$french has no English page"
done
exit "$status"
