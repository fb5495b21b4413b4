# Steps per second of a running program: headless with the trace on and off, and in the real
# window under Xvfb when the window host is built.
add_executable(run_speed_program ${CMAKE_CURRENT_LIST_DIR}/run_speed.cpp)
target_link_libraries(run_speed_program PRIVATE emulator_core test_support)
if(TARGET platform_glut)
  target_link_libraries(run_speed_program PRIVATE platform_glut)
  target_compile_definitions(run_speed_program PRIVATE P101_WINDOW_BENCH)
endif()
set_target_properties(run_speed_program PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
configure_file(${CMAKE_CURRENT_LIST_DIR}/run_speed.sh ${CMAKE_BINARY_DIR}/bench/run_speed @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
               WORLD_READ WORLD_EXECUTE)
# CI runs it so that the figures are in its log.
add_test(NAME run_speed COMMAND bash ${CMAKE_BINARY_DIR}/bench/run_speed)
set_tests_properties(run_speed PROPERTIES LABELS bench RESOURCE_LOCK xvfb)
