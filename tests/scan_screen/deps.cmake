# The synthetic sheet frames come from the reader tests' drawing fixtures.
if(NOT TARGET zenvor_sheet_fixtures)
  add_library(zenvor_sheet_fixtures STATIC ${CMAKE_CURRENT_LIST_DIR}/../reader/fixtures.cpp)
  target_link_libraries(zenvor_sheet_fixtures PUBLIC zenvor_reader)
  target_include_directories(zenvor_sheet_fixtures PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
endif()
set(TEST_LIBS zenvor_scan zenvor_headless zenvor_state zenvor_sheet_fixtures)
