add_executable(yardfront apps/main.cpp)
target_link_libraries(yardfront PRIVATE yf_game)
