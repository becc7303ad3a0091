# The Qt shell, driven in-process under QT_QPA_PLATFORM=offscreen; sample videos come
# from the form simulator. Not built when the desktop shell is switched off.
if(NOT TARGET zenvor_desktop)
  set(TEST_SKIP ON)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Test)
set(TEST_LIBS zenvor_desktop_flow zenvor_desktop zenvor_scan zenvor_form zenvor_headless zenvor_state Qt6::Test PkgConfig::HTTPLIB)
