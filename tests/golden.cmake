# The headless results of the demo stages and tutorials, pinned byte for byte (golden files in
# tests/golden/data), and a half-hour chart played to its end, by running the real `quorlin`
# executable.
quorlin_test(test_headless_golden DIR golden DEPS platform_core)
add_dependencies(test_headless_golden quorlin)
target_compile_definitions(test_headless_golden PRIVATE
  QUORLIN_EXE="$<TARGET_FILE:quorlin>"
  QUORLIN_DEMO_CATALOGUE_DIR="${CMAKE_BINARY_DIR}/demo-catalogue")
