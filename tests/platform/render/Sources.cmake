yf_add_test(render_tests
  ${CMAKE_CURRENT_LIST_DIR}/MaterialTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParticleSystemTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PathRibbonTest.cpp
)
