# The tween library against Debian's tweeny (header-only, libtweeny-dev) on the same workload.
add_executable(tween_bench ${CMAKE_CURRENT_LIST_DIR}/TweenBench.cpp)
target_link_libraries(tween_bench PRIVATE yf_platform benchmark::benchmark)
