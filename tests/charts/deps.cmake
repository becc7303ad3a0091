set(TEST_LIBS zenvor_charts zenvor_headless zenvor_state)
