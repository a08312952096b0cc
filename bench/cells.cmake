# The cell lifecycle frame. The view templates used are the test ones, which carry exactly the
# nodes the views draw on.
quorlin_bench(bench_cells ${CMAKE_CURRENT_SOURCE_DIR}/CellsBench.cpp playroom_view)
target_compile_definitions(bench_cells PRIVATE
  QUORLIN_CELL_TEMPLATES_DIR="${CMAKE_SOURCE_DIR}/tests/playroom/view/data")
# operator new is replaced to count allocations; g++ then flags the free() in operator delete.
target_compile_options(bench_cells PRIVATE -Wno-mismatched-new-delete)
