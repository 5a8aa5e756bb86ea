# Layout conformance documents and the peer engine's geometry of them
# (made by tools/layoutref), built into the engine tests.
if(TARGET engine_tests)
  file(GLOB _conformance CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/conformance/*)
  qt_add_resources(engine_tests conformance PREFIX /conformance BASE ${CMAKE_CURRENT_LIST_DIR}/conformance
    FILES ${_conformance})
endif()
