# Fuzz harness of the document readers (whole files, and edits of a valid
# document's rows and schema). The readers' sources are compiled into the
# program so that the sanitizers instrument them; the rest comes from the
# libraries. CI replays the seed corpus; with -DMIREVO_BUILD_FUZZ=ON and
# clang, docload_fuzz is the libFuzzer target:
#   build/bin/docload_fuzz -max_total_time=300 tests/fuzz/docload_corpus
file(GLOB _mirevo_docload_units CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/docframe/docdb/*.cpp)
list(APPEND _mirevo_docload_units ${CMAKE_SOURCE_DIR}/src/docframe/DocNamespaceProvider.cpp
     ${CMAKE_SOURCE_DIR}/src/services/ReadOnlyDocument.cpp)
set(_mirevo_docload_dir ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)

add_executable(docload_fuzz_replay ${_mirevo_docload_dir}/docload_fuzz.cpp ${_mirevo_docload_dir}/replay_main.cpp
               ${_mirevo_docload_units})
set_target_properties(docload_fuzz_replay PROPERTIES AUTOMOC OFF)
target_include_directories(docload_fuzz_replay PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(docload_fuzz_replay PRIVATE mirevo_docframe)
if(MIREVO_HAVE_ASAN)
  target_compile_options(docload_fuzz_replay PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(docload_fuzz_replay PRIVATE -fsanitize=address,undefined)
endif()
add_dependencies(docload_fuzz_replay mirevo_data)
add_test(NAME docload_fuzz_replay COMMAND docload_fuzz_replay --mutations=200 ${_mirevo_docload_dir}/docload_corpus)
set_tests_properties(docload_fuzz_replay PROPERTIES ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;MIREVO_SHARE_DIR=${MIREVO_SHARE_BUILD_DIR};QT_QPA_PLATFORM=offscreen;${MIREVO_TEST_ENV}")

if(MIREVO_BUILD_FUZZ)
  add_executable(docload_fuzz ${_mirevo_docload_dir}/docload_fuzz.cpp ${_mirevo_docload_units})
  set_target_properties(docload_fuzz PROPERTIES AUTOMOC OFF)
  target_include_directories(docload_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(docload_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
  target_link_options(docload_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(docload_fuzz PRIVATE mirevo_docframe)
endif()
