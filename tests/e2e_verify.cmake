# Results the server verifies: test_e2e runs the built verifier as the server's child processes,
# and a stand-in that never answers, to see the deadline end it.
if(TARGET test_e2e)
  add_executable(verifier_stall ${CMAKE_CURRENT_SOURCE_DIR}/e2e/stall/VerifierStall.cpp)
  target_compile_options(verifier_stall PRIVATE ${QUORLIN_WARNINGS})
  add_dependencies(test_e2e quorlin-verify verifier_stall)
  target_compile_definitions(test_e2e PRIVATE QUORLIN_VERIFY_EXE="$<TARGET_FILE:quorlin-verify>"
    QUORLIN_VERIFY_STALL_EXE="$<TARGET_FILE:verifier_stall>")
endif()
