# A steady play room frame allocates nothing: its own program, because it replaces the global
# operator new to count allocations.
quorlin_test(test_playroom_alloc DIR playroom/alloc DEPS playroom_view platform_headless content)
# g++ flags the free() in the replaced operator delete.
target_compile_options(test_playroom_alloc PRIVATE -Wno-mismatched-new-delete)
