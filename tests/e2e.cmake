# The game against its own server: the in-process server started the way the game starts it, a
# tiny catalogue made by the content tool's library, and the client's fetchers end to end. The
# catalogue is built by the test itself, so this also runs in builds without the demo catalogue.
quorlin_test(test_e2e DIR e2e DEPS quorlin_flow app_bootstrap content_pack content services platform)
# Where release builds put the demo catalogue; the demo stages test skips without it.
target_compile_definitions(test_e2e PRIVATE QUORLIN_DEMO_CATALOGUE_DIR="${CMAKE_BINARY_DIR}/demo-catalogue")
