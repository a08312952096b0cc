# The content tool: its library in-process, and the built quorlin-pack end to end.
quorlin_test(test_pack DIR pack DEPS content_pack)
if(TARGET test_pack)
  add_dependencies(test_pack quorlin-pack)
  target_compile_definitions(test_pack PRIVATE QUORLIN_PACK_EXE="$<TARGET_FILE:quorlin-pack>")
endif()
# The player's own music through the built game (quorlin add, quorlin my-music).
if(TARGET test_pack)
  add_dependencies(test_pack quorlin)
  target_link_libraries(test_pack PRIVATE synth)
  target_compile_definitions(test_pack PRIVATE QUORLIN_EXE="$<TARGET_FILE:quorlin>"
    QUORLIN_DEMO_CATALOGUE_DIR="${CMAKE_BINARY_DIR}/demo-catalogue")
endif()
