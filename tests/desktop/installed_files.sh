# The files an install puts under its prefix, sorted; sourced by the install and package tests.
installed_files() {
  LC_ALL=C sort <<'FILES'
bin/maladies
bin/maladies-check
lib/maladies/modules/maladies-console-window.so
share/applications/fr.ateliermaladies.maladies.desktop
share/doc/maladies/README.md
share/doc/maladies/changelog.gz
share/doc/maladies/copyright
share/icons/hicolor/scalable/apps/fr.ateliermaladies.maladies.svg
share/maladies/enr_mal_0.txt
share/man/fr/man1/maladies-check.1.gz
share/man/fr/man1/maladies.1.gz
share/man/man1/maladies-check.1.gz
share/man/man1/maladies.1.gz
share/metainfo/fr.ateliermaladies.maladies.metainfo.xml
FILES
}

# Every file and link under a folder, relative to it, sorted.
files_under() {
  (cd "$1" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
}

# The icon file that a desktop entry's Icon= stands for, under the icons of a data folder: a
# theme's name looked up as the icon themes look it up, or a full path.
icon_file() {
  icon=$(sed -n 's/^Icon=//p' "$1")
  case $icon in
  /*) [ -f "$icon" ] && echo "$icon" ;;
  *) find "$2/icons" -path '*/apps/*' -type f \
    \( -name "$icon.svg" -o -name "$icon.png" -o -name "$icon.xpm" \) | head -n 1 ;;
  esac
}
