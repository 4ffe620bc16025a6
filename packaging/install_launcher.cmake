# Run by `cmake --install` (see CMakeLists.txt here), with ZERLITH_APP_ID,
# ZERLITH_PROGRAM_FOLDER, ZERLITH_WM_CLASS and ZERLITH_DESKTOP_ENTRY_TEMPLATE set.
#
# The launchers PREFIX/bin/zerlith and PREFIX/bin/zerlith-report are relative symbolic links to
# the program files: started
# through it, the program still finds its own folder (and its data folder) through
# /proc/self/exe. The desktop entry starts the program through the launcher's full path,
# since PREFIX/bin need not be on the PATH of a desktop session.

if(NOT IS_ABSOLUTE "${CMAKE_INSTALL_PREFIX}")
  message(FATAL_ERROR "The prefix must be a full path: ${CMAKE_INSTALL_PREFIX}")
endif()
# Characters with a meaning of their own in a desktop entry's Exec line or in a CMake list.
if(CMAKE_INSTALL_PREFIX MATCHES "[\"`$\\\\%;\n]")
  message(FATAL_ERROR "The prefix holds a character a desktop entry cannot name it with "
                      "(\" ` $ \\ % ; or a line end): ${CMAKE_INSTALL_PREFIX}")
endif()

set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

# The program's launcher, and the report program's (the entry's action "Export report").
file(MAKE_DIRECTORY "${root}/bin")
foreach(program zerlith zerlith-report)
  set(launcher "${root}/bin/${program}")
  message(STATUS "Installing: ${launcher}")
  file(REMOVE "${launcher}")
  file(CREATE_LINK "../${ZERLITH_PROGRAM_FOLDER}/${program}" "${launcher}" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${launcher}")
endforeach()

set(ZERLITH_LAUNCHER "${CMAKE_INSTALL_PREFIX}/bin/zerlith")
set(ZERLITH_REPORT_LAUNCHER "${CMAKE_INSTALL_PREFIX}/bin/zerlith-report")
set(entry "${root}/share/applications/${ZERLITH_APP_ID}.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${ZERLITH_DESKTOP_ENTRY_TEMPLATE}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
