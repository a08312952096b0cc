# quorlin-server: its library in-process on loopback, and the built executable end to end.
pkg_check_modules(SERVER_TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
quorlin_test(test_server DIR server DEPS server_lib PkgConfig::SERVER_TEST_HTTPLIB)
if(TARGET test_server)
  add_dependencies(test_server quorlin-server)
  target_compile_definitions(test_server PRIVATE QUORLIN_SERVER_EXE="$<TARGET_FILE:quorlin-server>")
endif()
