# The reference-manager link library the Research tests load: a stand-in
# with the exports, in a folder laid out as the reference manager's.
if(TARGET research_tests)
  add_library(mirevo_fakemendeley SHARED ${CMAKE_CURRENT_LIST_DIR}/fakelink/FakeMendeleyLink.cpp)
  set(_folder ${CMAKE_CURRENT_BINARY_DIR}/research/mendeley)
  set_target_properties(mirevo_fakemendeley PROPERTIES OUTPUT_NAME LinkToMendeleyVba2 PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${_folder}/wordPlugin CXX_VISIBILITY_PRESET hidden)
  add_dependencies(research_tests mirevo_fakemendeley)
  target_compile_definitions(research_tests PRIVATE MIREVO_TEST_MENDELEY_FOLDER="${_folder}/")
endif()
