# Translation of a 400-line listing with constants, headless, against the goal of 5 ms.
find_package(benchmark REQUIRED)
add_executable(translator_bench ${CMAKE_CURRENT_LIST_DIR}/translator_bench.cpp)
target_link_libraries(translator_bench PRIVATE translation test_support benchmark::benchmark)
set_target_properties(translator_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
