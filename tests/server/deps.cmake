set(TEST_LIBS zenvor_server_lib pugixml::pugixml)
