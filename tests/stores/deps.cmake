set(TEST_LIBS zenvor_stores)
