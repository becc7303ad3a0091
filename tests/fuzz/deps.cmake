# Seeded random and hostile input for the server's request handling and reply
# writers and for the application's JSON and XML readers.
set(TEST_LIBS zenvor_server_lib zenvor_reports zenvor_catalogue zenvor_web zenvor_net zenvor_state pugixml::pugixml)
