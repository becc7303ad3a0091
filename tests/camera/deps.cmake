set(TEST_LIBS zenvor_camera)
