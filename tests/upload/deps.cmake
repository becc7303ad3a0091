set(TEST_LIBS zenvor_scan zenvor_catalogue zenvor_headless zenvor_state zenvor_server_lib
    zenvor_scan_upload zenvor_sheet_fixtures)
