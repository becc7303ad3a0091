set(TEST_LIBS zenvor_text)
