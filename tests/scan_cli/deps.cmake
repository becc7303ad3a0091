set(TEST_LIBS zenvor_form zenvor_scan_cli zenvor_sheet_fixtures nlohmann_json::nlohmann_json)
# The tests name the version the tools print.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/usage_test.cpp PROPERTIES
  COMPILE_DEFINITIONS ZENVOR_VERSION="${PROJECT_VERSION}")
