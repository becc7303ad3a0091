set(TEST_LIBS zenvor_state)
