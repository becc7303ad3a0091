#pragma once
// The application's named images ("UI/loading"), read once from the assets folder.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include <QImage>

#include "platform/engine/assets.h"
#include "platform/log.h"

namespace zenvor::desktop {

class ImageCache {
public:
    ImageCache(Assets assets, Log& log) : assets_(std::move(assets)), log_(log) {}

    // The image, or a null image when the file is missing or unreadable (logged once).
    const QImage& image(std::string_view name);

private:
    Assets assets_;
    Log& log_;
    std::map<std::string, QImage, std::less<>> images_;
};

}  // namespace zenvor::desktop
