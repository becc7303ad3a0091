find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
set(TEST_LIBS zenvor_net PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB Threads::Threads)
