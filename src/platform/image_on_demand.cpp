#include "platform/image_on_demand.h"

#include <QFile>
#include <QImageReader>

namespace lcs {

bool ImageOnDemand::check(const std::filesystem::path& file) {
  path_ = QFile::decodeName(file.c_str());
  pixmap_.reset();
  // PNG and nothing else: guessing the format loads every image plugin there is.
  QImageReader reader(path_, "png");
  reader.setAutoDetectImageFormat(false);
  size_ = reader.canRead() ? reader.size() : QSize();
  return size_.isValid() && !size_.isEmpty();
}

const QPixmap& ImageOnDemand::pixmap() const {
  if (!pixmap_) {
    QImageReader reader(path_, "png");
    reader.setAutoDetectImageFormat(false);
    pixmap_ = QPixmap::fromImage(reader.read());
  }
  return *pixmap_;
}

}  // namespace lcs
