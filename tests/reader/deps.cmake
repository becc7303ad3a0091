set(TEST_LIBS zenvor_reader)
