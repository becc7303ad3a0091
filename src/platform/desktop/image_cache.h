#pragma once
// The application's named images ("UI/loading"), read once from the assets folder.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include <QImage>

#include "platform/log.h"

namespace zenvor::desktop {

class ImageCache {
public:
    ImageCache(std::filesystem::path assets, Log& log) : assets_(std::move(assets)), log_(log) {}

    // The image, or a null image when the file is missing or unreadable (logged once).
    const QImage& image(std::string_view name);

private:
    std::filesystem::path assets_;
    Log& log_;
    std::map<std::string, QImage, std::less<>> images_;
};

}  // namespace zenvor::desktop
