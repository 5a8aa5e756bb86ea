# The clipboard tests open documents made from a blank template and paste
# the picture placeholder; the blog tests run the script store's scripts.
if(TARGET exchange_tests)
  foreach(_t mirevo_platedat_files mirevo_placeholder_file mirevo_scriptstore)
    if(TARGET ${_t})
      add_dependencies(exchange_tests ${_t})
    endif()
  endforeach()
endif()
