# The loading scene tests download from the loopback test server.
if(TARGET test_screens)
  target_link_libraries(test_screens PRIVATE quorlin_test_http)
endif()
