yf_add_test(content_tests
  ${CMAKE_CURRENT_LIST_DIR}/ContentLibraryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContentErrorsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShippedContentTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BadContentTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContentJsonTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuickJsonParserTest.cpp
)
