add_executable(path_bench ${CMAKE_CURRENT_LIST_DIR}/PathBench.cpp)
target_link_libraries(path_bench PRIVATE yf_platform benchmark::benchmark)
