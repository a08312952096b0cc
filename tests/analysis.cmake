# The song analysis, on hand-made signals and on reference songs of the synthesiser.
quorlin_test(test_analysis DIR analysis DEPS analysis synth)
