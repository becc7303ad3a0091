set(TEST_LIBS zenvor_sqlite)
