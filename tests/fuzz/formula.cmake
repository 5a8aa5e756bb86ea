# Fuzz harness of the table grid's formulas (tokenizer, parser, evaluation,
# reference rewriting). The formula sources are compiled into the program
# so that the sanitizers instrument them. CI replays the seed corpus; with
# -DMIREVO_BUILD_FUZZ=ON and clang, formula_fuzz is the libFuzzer target:
#   build/bin/formula_fuzz -max_total_time=300 tests/fuzz/formula_corpus
set(_mirevo_formula_units ${CMAKE_SOURCE_DIR}/src/writing/table/CellAddress.cpp
    ${CMAKE_SOURCE_DIR}/src/writing/table/FormulaSyntax.cpp ${CMAKE_SOURCE_DIR}/src/writing/table/FormulaEngine.cpp)
set(_mirevo_formula_dir ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)

add_executable(formula_fuzz_replay ${_mirevo_formula_dir}/formula_fuzz.cpp ${_mirevo_formula_dir}/replay_main.cpp
               ${_mirevo_formula_units})
set_target_properties(formula_fuzz_replay PROPERTIES AUTOMOC OFF)
target_include_directories(formula_fuzz_replay PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(formula_fuzz_replay PRIVATE Qt6::Core)
if(MIREVO_HAVE_ASAN)
  target_compile_options(formula_fuzz_replay PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(formula_fuzz_replay PRIVATE -fsanitize=address,undefined)
endif()
add_test(NAME formula_fuzz_replay COMMAND formula_fuzz_replay --mutations=2000 ${_mirevo_formula_dir}/formula_corpus)
set_tests_properties(formula_fuzz_replay PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1")

if(MIREVO_BUILD_FUZZ)
  add_executable(formula_fuzz ${_mirevo_formula_dir}/formula_fuzz.cpp ${_mirevo_formula_units})
  set_target_properties(formula_fuzz PROPERTIES AUTOMOC OFF)
  target_include_directories(formula_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(formula_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
  target_link_options(formula_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(formula_fuzz PRIVATE Qt6::Core)
endif()
