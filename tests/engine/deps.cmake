set(TEST_LIBS zenvor_engine zenvor_headless)
