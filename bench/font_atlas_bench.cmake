# Building the page's font atlas: at start-up, and again when a program loads a font.
find_package(benchmark REQUIRED)
add_executable(font_atlas_bench ${CMAKE_CURRENT_LIST_DIR}/font_atlas_bench.cpp)
target_link_libraries(font_atlas_bench PRIVATE platform_glut benchmark::benchmark)
set_target_properties(font_atlas_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
