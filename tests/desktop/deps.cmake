# The Qt shell, driven in-process under QT_QPA_PLATFORM=offscreen; sample videos come
# from the form simulator.
find_package(Qt6 REQUIRED COMPONENTS Test)
set(TEST_LIBS zenvor_desktop zenvor_scan zenvor_form zenvor_headless zenvor_state Qt6::Test)
