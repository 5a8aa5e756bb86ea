# The hand-over and writer-path tests start the real programs; mirevo needs
# the whole shared data folder.
if(TARGET shell_tests)
  add_dependencies(shell_tests mirevo tmwu mirevowelcome)
  foreach(_data mirevo_platedat_files mirevo_settingsdata mirevo_clipsdb mirevo_dictionaries mirevo_localetable mirevo_typeassistdata mirevo_scriptstore)
    if(TARGET ${_data})
      add_dependencies(shell_tests ${_data})
    endif()
  endforeach()
endif()
