# Fuzz harness of the ZIP entry reader and the package XML reader.
# The code under test is compiled into each program so that the sanitizers
# instrument it. CI runs the replay program over the seed corpus (with
# AddressSanitizer when the compiler offers it); with -DMIREVO_BUILD_FUZZ=ON
# and clang, zip_fuzz is the libFuzzer target:
#   build/bin/zip_fuzz -max_total_time=60 tests/fuzz/corpus
file(GLOB _mirevo_zip_units CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/services/zip/*.cpp)
set(_mirevo_fuzz_dir ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)

include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-fsanitize=address,undefined")
set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=address,undefined")
check_cxx_source_compiles("int main() { return 0; }" MIREVO_HAVE_ASAN)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)

add_executable(zip_fuzz_replay ${_mirevo_fuzz_dir}/zip_fuzz.cpp ${_mirevo_fuzz_dir}/replay_main.cpp ${_mirevo_zip_units})
set_target_properties(zip_fuzz_replay PROPERTIES AUTOMOC OFF)
target_include_directories(zip_fuzz_replay PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(zip_fuzz_replay PRIVATE Qt6::Core PkgConfig::ZLIB)
if(MIREVO_HAVE_ASAN)
  target_compile_options(zip_fuzz_replay PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(zip_fuzz_replay PRIVATE -fsanitize=address,undefined)
endif()
add_test(NAME zip_fuzz_replay COMMAND zip_fuzz_replay ${_mirevo_fuzz_dir}/corpus)
set_tests_properties(zip_fuzz_replay PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;${MIREVO_TEST_ENV}")

if(MIREVO_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "MIREVO_BUILD_FUZZ needs clang (libFuzzer): configure with CXX=clang++ CC=clang")
  endif()
  add_executable(zip_fuzz ${_mirevo_fuzz_dir}/zip_fuzz.cpp ${_mirevo_zip_units})
  set_target_properties(zip_fuzz PROPERTIES AUTOMOC OFF)
  target_include_directories(zip_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(zip_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
  target_link_options(zip_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(zip_fuzz PRIVATE Qt6::Core PkgConfig::ZLIB)
endif()

include(${CMAKE_CURRENT_SOURCE_DIR}/fuzz/engine.cmake)
include(${CMAKE_CURRENT_SOURCE_DIR}/fuzz/docload.cmake)
include(${CMAKE_CURRENT_SOURCE_DIR}/fuzz/formula.cmake)
