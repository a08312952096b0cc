# The song catalogue manager, loading from the loopback test server.
quorlin_test(test_screens_catalogue DIR screens/catalogue DEPS screens platform)
if(TARGET test_screens_catalogue)
  target_link_libraries(test_screens_catalogue PRIVATE quorlin_test_http)
endif()
