# Dialogs, toasts and localization, on the headless backend with the packaged layouts.
quorlin_test(test_screens DIR screens DEPS screens platform)
# The calibration arithmetic (press offsets, the estimate, typed values).
quorlin_test(test_calibration DIR screens/calibration DEPS screens)
