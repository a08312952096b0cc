# The built quorlin run as a player runs it: in the window on SDL's dummy drivers and headless,
# ended in every scene, the command line's answers, and the window's frame pacing.
quorlin_test(test_app DIR app DEPS platform_core server_lib)
if(TARGET test_app)
  add_dependencies(test_app quorlin)
  target_compile_definitions(test_app PRIVATE QUORLIN_EXE="$<TARGET_FILE:quorlin>")
endif()
# The scripts the script-driven runs play.
if(TARGET test_app)
  target_compile_definitions(test_app PRIVATE QUORLIN_SCRIPTS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/app/scripts"
                                               QUORLIN_DEMO_CATALOGUE_DIR="${CMAKE_BINARY_DIR}/demo-catalogue")
endif()
# The launch's retry drills start the built server beside the game; the push tests queue
# pushes with its own command; the result tests have its verifier judge the reported plays.
if(TARGET test_app)
  add_dependencies(test_app quorlin-server quorlin-verify)
  target_compile_definitions(test_app PRIVATE QUORLIN_SERVER_EXE="$<TARGET_FILE:quorlin-server>"
                                               QUORLIN_VERIFY_EXE="$<TARGET_FILE:quorlin-verify>")
  target_include_directories(test_app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/server)
endif()
# The "Add your music" runs make their song with the content tool.
if(TARGET test_app)
  add_dependencies(test_app quorlin-pack)
  target_compile_definitions(test_app PRIVATE QUORLIN_PACK_EXE="$<TARGET_FILE:quorlin-pack>")
endif()
