# The review screen with the charts behind it, a real catalogue file, and the
# reference server on loopback.
set(TEST_LIBS zenvor_review zenvor_charts zenvor_headless zenvor_catalogue zenvor_state zenvor_server_lib)
