# The files an install puts under its prefix, sorted; sourced by the install and package tests.
# $1 is 1 when the checker is built.
installed_files() {
  {
    echo bin/maladies
    echo share/applications/fr.ateliermaladies.maladies.desktop
    echo share/icons/hicolor/scalable/apps/fr.ateliermaladies.maladies.svg
    echo share/maladies/README.md
    echo share/maladies/enr_mal_0.txt
    echo share/man/man1/maladies.1
    echo share/metainfo/fr.ateliermaladies.maladies.metainfo.xml
    if [ "$1" = 1 ]; then
      echo bin/maladies-check
      echo share/man/man1/maladies-check.1
    fi
  } | LC_ALL=C sort
}

# Every file and link under a folder, relative to it, sorted.
files_under() {
  (cd "$1" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
}
