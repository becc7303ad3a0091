set(TEST_LIBS zenvor_catalogue)
