# The web cache: its parts, and the dispatcher against loopback servers (the test HTTP server,
# quorlin-server, and nginx as a peer we did not write).
quorlin_test(test_webcache DIR webcache DEPS webcache platform quorlin_test_http)
if(TARGET test_webcache)
  add_dependencies(test_webcache quorlin-server)
  target_compile_definitions(test_webcache PRIVATE QUORLIN_SERVER_EXE="$<TARGET_FILE:quorlin-server>")
endif()
# The covers of StoragedSpritesManager are loaded from a loopback server too.
if(TARGET test_content)
  target_link_libraries(test_content PRIVATE quorlin_test_http)
endif()
