# The replay file's reader and writer and the checks of impossible inputs (no engine).
quorlin_test(test_playroom_replay DIR playroom/replay DEPS playroom_replay)
