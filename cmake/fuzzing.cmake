# The fuzz build (ZERLITH_BUILD_FUZZERS): libFuzzer comes with clang only. Our libraries get
# libFuzzer's coverage instrumentation with AddressSanitizer and UndefinedBehaviorSanitizer,
# so the fuzzers see every branch of the code they drive; only the fuzzers themselves link
# libFuzzer (-fsanitize=fuzzer, in tests/fuzz). Debian's Qt, Boost, iconv and curl stay
# uninstrumented, as in the sanitizer builds.
if(NOT ZERLITH_BUILD_FUZZERS)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "ZERLITH_BUILD_FUZZERS needs clang (libFuzzer): configure with CXX=clang++")
endif()
if(NOT ZERLITH_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ZERLITH_BUILD_FUZZERS brings its own sanitizers: leave ZERLITH_SANITIZE empty")
endif()
if(NOT ZERLITH_BUILD_GUI)
  message(FATAL_ERROR "ZERLITH_BUILD_FUZZERS needs ZERLITH_BUILD_GUI (the read rule and the edit box)")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
