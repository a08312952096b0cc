# The search bar: its matching rule and the view on the headless backend with the packaged layouts.
quorlin_test(test_search DIR screens/search DEPS screens platform)
