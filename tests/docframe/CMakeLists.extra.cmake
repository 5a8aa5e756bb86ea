# The document database tests open plate.dat and the blank templates.
if(TARGET docframe_tests AND TARGET mirevo_platedat_files)
  add_dependencies(docframe_tests mirevo_platedat_files)
endif()
