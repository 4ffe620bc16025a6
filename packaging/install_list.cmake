# Run by `cmake --install` after every other rule (see CMakeLists.txt here), with
# ZERLITH_INSTALLED_LIST set: writes the list of installed files, relative to the prefix, one a
# line, to PREFIX/ZERLITH_INSTALLED_LIST for `scripts/install.sh --uninstall`. The files of an
# earlier install into the same prefix stay on the list, so none is left behind.

set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(list_file "${root}/${ZERLITH_INSTALLED_LIST}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${list_file}")

set(installed "")
if(EXISTS "${list_file}")
  file(STRINGS "${list_file}" installed)
endif()
foreach(path IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  file(RELATIVE_PATH relative "${root}" "${path}")
  list(APPEND installed "${relative}")
endforeach()
list(REMOVE_DUPLICATES installed)
list(SORT installed)
list(JOIN installed "\n" lines)

message(STATUS "Installing: ${list_file}")
file(WRITE "${list_file}" "${lines}\n")
