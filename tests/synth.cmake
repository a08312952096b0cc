# The song synthesiser and chart generator of the content tool.
quorlin_test(test_synth DIR synth DEPS synth)
