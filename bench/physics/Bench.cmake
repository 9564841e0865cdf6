add_executable(physics_bench ${CMAKE_CURRENT_LIST_DIR}/PhysicsBench.cpp)
target_link_libraries(physics_bench PRIVATE yf_platform benchmark::benchmark)
