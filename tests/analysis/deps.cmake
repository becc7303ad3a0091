set(TEST_LIBS zenvor_analysis)
