/*
 * Looks a name up in the map first and reads the file only on a miss; a failed read is stored too,
 * as a null image.
 */
#include "platform/desktop/image_cache.h"

#include "platform/engine/assets.h"

namespace zenvor::desktop {

const QImage& ImageCache::image(std::string_view name) {
    if (auto it = images_.find(name); it != images_.end()) return it->second;
    const std::filesystem::path file = assets_.image(name);
    QImage loaded(QString::fromStdString(file.string()));
    if (loaded.isNull()) log_.error("Picture \"" + std::string(name) + "\": cannot read " + file.string());
    // Map nodes stay put, so references handed out earlier remain valid as more images are added.
    return images_.emplace(std::string(name), std::move(loaded)).first->second;
}

}  // namespace zenvor::desktop
