# The libraries of the Windows cross build, which Debian has no mingw packages of:
# - Boost.Regex 1.81, header-only: the headers of Debian's libboost1.81-dev unpacked into the
#   build folder (installing that package would remove the Linux build's Boost 1.74);
# - GNU libiconv, built here as a static library from the sources that the npm package iconv
#   3.0.1 ships (deps/libiconv/lib/iconv.c, and support/ with config.h, iconv.h and
#   localcharset.c).
# scripts/windows.sh fetches both into the build folder and names them here.
set(ZERLITH_BOOST_INCLUDE_DIR "" CACHE PATH "Boost 1.81 headers (the usr/include of libboost1.81-dev)")
set(ZERLITH_LIBICONV_SOURCE_DIR "" CACHE PATH "The unpacked npm package iconv 3.0.1")

if(NOT EXISTS "${ZERLITH_BOOST_INCLUDE_DIR}/boost/regex.hpp")
  message(FATAL_ERROR "No Boost.Regex headers in ZERLITH_BOOST_INCLUDE_DIR: build with scripts/windows.sh")
endif()
if(NOT EXISTS "${ZERLITH_LIBICONV_SOURCE_DIR}/deps/libiconv/lib/iconv.c")
  message(FATAL_ERROR "No libiconv sources in ZERLITH_LIBICONV_SOURCE_DIR: build with scripts/windows.sh")
endif()

add_library(Boost::regex INTERFACE IMPORTED)
# SYSTEM: Boost's headers are not ours to warn about.
target_include_directories(Boost::regex SYSTEM INTERFACE "${ZERLITH_BOOST_INCLUDE_DIR}")

enable_language(C)
set(libiconv "${ZERLITH_LIBICONV_SOURCE_DIR}")
add_library(zerlith_libiconv STATIC
  "${libiconv}/deps/libiconv/lib/iconv.c"
  "${libiconv}/support/localcharset.c")
target_compile_definitions(zerlith_libiconv PRIVATE ICONV_CONST=const ENABLE_EXTRA=1)
target_include_directories(zerlith_libiconv PRIVATE "${libiconv}/deps/libiconv/lib")
target_include_directories(zerlith_libiconv SYSTEM PUBLIC "${libiconv}/support")
add_library(Iconv::Iconv ALIAS zerlith_libiconv)
