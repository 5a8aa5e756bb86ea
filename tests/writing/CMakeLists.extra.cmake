# The compose object tests open a blank template, the shipped clips
# database and the picture placeholder; the pane tests read the symbol
# libraries.
if(TARGET writing_tests)
  foreach(_t mirevo_platedat_files mirevo_clipsdb mirevo_placeholder_file mirevo_symbollibs)
    if(TARGET ${_t})
      add_dependencies(writing_tests ${_t})
    endif()
  endforeach()
endif()
