set(TEST_LIBS zenvor_form nlohmann_json::nlohmann_json)
