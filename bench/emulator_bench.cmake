# The emulator's key and start-up benchmark, run headless on a copy of data/.
find_package(benchmark REQUIRED)
add_executable(emulator_keys ${CMAKE_CURRENT_LIST_DIR}/emulator_keys.cpp)
target_link_libraries(emulator_keys PRIVATE emulator_core test_support benchmark::benchmark)
set_target_properties(emulator_keys PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
# CI runs it briefly so that the figures are in its log.
add_test(NAME emulator_keys_benchmark COMMAND emulator_keys --benchmark_min_time=0.05)
set_tests_properties(emulator_keys_benchmark PROPERTIES LABELS bench)
