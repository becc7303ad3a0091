# The WebAssembly build (Emscripten): the same src/ libraries, compiled with em++
# against the libraries tools/web-deps.sh built from Debian's sources. What only
# the desktop has (Qt, libcurl, the Secret Service, libsodium, cairo, poppler, the
# server and the tools) is left out; the browser's platform lives in
# src/platform/browser/ and the shell in apps/zenvor-web/.
set(ZENVOR_WEB_DEPS "" CACHE PATH "Prefix of the wasm libraries (tools/web-deps.sh prints it)")
set(ZENVOR_DBGEN "" CACHE FILEPATH "A native zenvor-dbgen, which makes the packaged database")
if(NOT ZENVOR_WEB_DEPS OR NOT EXISTS ${ZENVOR_WEB_DEPS}/.complete)
  message(FATAL_ERROR "ZENVOR_WEB_DEPS must name a finished tools/web-deps.sh prefix")
endif()

# Wasm SIMD and native wasm exceptions, as the libraries were built.
add_compile_options(-msimd128 -fwasm-exceptions -Wno-deprecated-experimental-coroutine)
# What the toolchain's C++ library lacks of C++20 (<coroutine>, floating-point
# <charconv>), in front of its own headers.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/src/platform/browser/compat)
add_link_options(-fwasm-exceptions)
string(APPEND CMAKE_CXX_FLAGS_RELEASE " -O3")

list(APPEND CMAKE_FIND_ROOT_PATH ${ZENVOR_WEB_DEPS})
set(OpenCV_DIR ${ZENVOR_WEB_DEPS}/lib/cmake/opencv4)
find_package(OpenCV 4 REQUIRED COMPONENTS core imgproc)

function(zenvor_web_import name kind lib)
  add_library(${name} ${kind} IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${ZENVOR_WEB_DEPS}/include)
  if(lib)
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${ZENVOR_WEB_DEPS}/lib/${lib})
  endif()
endfunction()
zenvor_web_import(SQLite::SQLite3 STATIC libsqlite3.a)
zenvor_web_import(pugixml::pugixml STATIC libpugixml.a)
zenvor_web_import(nlohmann_json::nlohmann_json INTERFACE "")
zenvor_web_import(fmt::fmt INTERFACE "")
set_target_properties(fmt::fmt PROPERTIES INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)

# The desktop's libraries, as names with nothing behind them: the files that use
# them are left out of the libraries below (ZENVOR_WEB_LEFT_OUT).
foreach(t CURL::libcurl ZXing::ZXing spdlog::spdlog CLI11::CLI11 Threads::Threads
          PkgConfig::LIBSECRET PkgConfig::SODIUM PkgConfig::CAIRO PkgConfig::HTTPLIB
          PkgConfig::POPPLER_CPP PkgConfig::LIBPQ)
  add_library(${t} INTERFACE IMPORTED GLOBAL)
endforeach()

# Sources (relative to src/) that need a desktop library; the browser has its own
# implementation of each interface they implement, in src/platform/browser/.
set(ZENVOR_WEB_LEFT_OUT
  platform/net/curl_http_client.cpp
  platform/stores/secret_service_store.cpp
  platform/stores/encrypted_file_store.cpp
  platform/stores/spd_log.cpp
  platform/stores/default_preferences.cpp
  platform/camera/opencv_camera_source.cpp
  platform/camera/zxing_qr_decoder.cpp
  catalogue/qr/zxing_qr_scene.cpp
  app/real_platform.cpp)
