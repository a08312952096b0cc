# The content tests load the interface sounds the build renders, and run the renderer itself.
if(TARGET test_content AND TARGET built_sounds)
  add_dependencies(test_content built_sounds quorlin-sounds)
  target_compile_definitions(test_content PRIVATE
    QUORLIN_SOUNDS_EXE="$<TARGET_FILE:quorlin-sounds>"
    QUORLIN_BUILT_SOUNDS_DIR="${QUORLIN_BUILT_SOUNDS_DIR}")
endif()
if(TARGET test_app AND TARGET built_sounds)
  add_dependencies(test_app built_sounds)
endif()
