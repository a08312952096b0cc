# The start-up services through the built game: test_e2e runs the quorlin executable too.
if(TARGET test_e2e)
  add_dependencies(test_e2e quorlin)
  target_compile_definitions(test_e2e PRIVATE QUORLIN_EXE="$<TARGET_FILE:quorlin>")
endif()
# A result report that waits out an outage: the built quorlin-server stopped and started again.
if(TARGET test_e2e)
  add_dependencies(test_e2e quorlin-server)
  target_compile_definitions(test_e2e PRIVATE QUORLIN_SERVER_EXE="$<TARGET_FILE:quorlin-server>")
endif()
