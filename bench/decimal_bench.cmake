# The decimal library's benchmark and the script that compares it with
# CPython's decimal module.
find_package(benchmark REQUIRED)
add_executable(decimal_bench ${CMAKE_CURRENT_LIST_DIR}/decimal_bench.cpp)
target_link_libraries(decimal_bench PRIVATE decimal benchmark::benchmark)
set_target_properties(decimal_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
configure_file(${CMAKE_CURRENT_LIST_DIR}/decimal_bench_compare.py ${CMAKE_BINARY_DIR}/bench/decimal_compare @ONLY)
