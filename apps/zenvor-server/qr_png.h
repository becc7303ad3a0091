#pragma once
// A QR code as a PNG file in memory.
#include <string>

namespace zenvor::server {

// Black modules on white, at least `size` pixels square, with a quiet zone.
std::string qrPng(const std::string& text, int size = 300);

}  // namespace zenvor::server
