# The headless play runner and the play room controller played end to end.
quorlin_test(test_play DIR play DEPS quorlin_play PkgConfig::SDL2)
