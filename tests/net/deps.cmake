find_package(OpenSSL REQUIRED)
set(TEST_LIBS zenvor_net PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
