add_executable(sim_bench
  ${CMAKE_CURRENT_LIST_DIR}/SimBench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BattleContent.cpp
)
target_link_libraries(sim_bench PRIVATE yf_app yf_allocation_counter benchmark::benchmark)
