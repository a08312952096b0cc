quorlin_bench(rules_bench ${CMAKE_CURRENT_SOURCE_DIR}/RulesBench.cpp playroom_rules)
# The bench replaces operator new to count allocations; g++ then flags the free() in the matching
# operator delete, which is correct here.
target_compile_options(rules_bench PRIVATE -Wno-mismatched-new-delete)
