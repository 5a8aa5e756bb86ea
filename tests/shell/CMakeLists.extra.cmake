# The hand-over test starts the real program.
if(TARGET shell_tests)
  add_dependencies(shell_tests mirevo)
endif()
