set(TEST_LIBS zenvor_form zenvor_scan_cli nlohmann_json::nlohmann_json)
