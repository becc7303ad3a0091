# Seeded random and hostile input for the server's request handling and reply
# writers and for the application's JSON and XML readers.
set(TEST_LIBS zenvor_server_lib zenvor_reports zenvor_catalogue zenvor_web zenvor_net zenvor_state pugixml::pugixml
  zenvor_scan_cli)
# The small real files the scanner's fuzzing starts from, shared with fuzz/.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/scan_file_fuzz_test.cpp PROPERTIES
  COMPILE_DEFINITIONS ZENVOR_FUZZ_SEEDS="${CMAKE_SOURCE_DIR}/fuzz/seeds")
