set(TEST_LIBS zenvor_form)
