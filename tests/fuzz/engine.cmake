# Fuzz harnesses of the HTML engine's parsers (HTML through gumbo, CSS).
# The engine's document and style sources are compiled into each program so
# that the sanitizers instrument them. CI replays the seed corpora; with
# -DMIREVO_BUILD_FUZZ=ON and clang, html_fuzz and css_fuzz are libFuzzer
# targets:
#   build/bin/html_fuzz -max_total_time=300 tests/fuzz/html_corpus
#   build/bin/css_fuzz -max_total_time=300 tests/fuzz/css_corpus
file(GLOB _mirevo_engine_fuzz_units CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/src/engine/dom/*.cpp ${CMAKE_SOURCE_DIR}/src/engine/css/*.cpp
     ${CMAKE_SOURCE_DIR}/src/engine/editing/Change*.cpp ${CMAKE_SOURCE_DIR}/src/engine/editing/Markup*.cpp
     ${CMAKE_SOURCE_DIR}/src/engine/editing/DomPosition.cpp ${CMAKE_SOURCE_DIR}/src/engine/editing/HtmlSanitizer.cpp
     ${CMAKE_SOURCE_DIR}/src/engine/Verify.cpp)
set(_mirevo_engine_fuzz_dir ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)

foreach(_h html css)
  add_executable(${_h}_fuzz_replay ${_mirevo_engine_fuzz_dir}/${_h}_fuzz.cpp ${_mirevo_engine_fuzz_dir}/replay_main.cpp
                 ${_mirevo_engine_fuzz_units})
  set_target_properties(${_h}_fuzz_replay PROPERTIES AUTOMOC OFF)
  target_include_directories(${_h}_fuzz_replay PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${_h}_fuzz_replay PRIVATE Qt6::Core Qt6::Gui PkgConfig::GUMBO)
  if(MIREVO_HAVE_ASAN)
    target_compile_options(${_h}_fuzz_replay PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(${_h}_fuzz_replay PRIVATE -fsanitize=address,undefined)
  endif()
  add_test(NAME ${_h}_fuzz_replay COMMAND ${_h}_fuzz_replay --mutations=300 ${_mirevo_engine_fuzz_dir}/${_h}_corpus)
  set_tests_properties(${_h}_fuzz_replay PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;${MIREVO_TEST_ENV}")

  if(MIREVO_BUILD_FUZZ)
    add_executable(${_h}_fuzz ${_mirevo_engine_fuzz_dir}/${_h}_fuzz.cpp ${_mirevo_engine_fuzz_units})
    set_target_properties(${_h}_fuzz PROPERTIES AUTOMOC OFF)
    target_include_directories(${_h}_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(${_h}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
    target_link_options(${_h}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${_h}_fuzz PRIVATE Qt6::Core Qt6::Gui PkgConfig::GUMBO)
  endif()
endforeach()
