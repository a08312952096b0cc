# The ad configuration, manager, loaders and the house-ad network.
quorlin_test(test_ads DIR ads DEPS ads platform_headless platform quorlin_test_http)
