# Dialogs, toasts and localization, on the headless backend with the packaged layouts.
quorlin_test(test_screens DIR screens DEPS screens platform)
