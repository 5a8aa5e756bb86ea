# The end-to-end test starts the real program, which needs the whole shared
# data folder.
if(TARGET ocr_tests)
  add_dependencies(ocr_tests mirevo)
  foreach(_data mirevo_platedat_files mirevo_settingsdata mirevo_clipsdb mirevo_dictionaries mirevo_localetable mirevo_typeassistdata)
    if(TARGET ${_data})
      add_dependencies(ocr_tests ${_data})
    endif()
  endforeach()
endif()
