set(TEST_LIBS zenvor_reader zenvor_form)  # the form simulator: photos for the guard and still tests
