#pragma once
// A PNG image read from its file the first time it is shown. Start-up checks only that each
// image's file is there and begins as a PNG image of a readable size (the header, not the pixels):
// the first window shows none of the gate and palette images, and decoding all of them was a good
// part of the time to that window.

#include <QPixmap>
#include <QSize>
#include <QString>
#include <filesystem>
#include <optional>

namespace lcs {

class ImageOnDemand {
 public:
  // Names the file and reads its header: false when it is not a PNG image of a readable size. The
  // image is not decoded.
  bool check(const std::filesystem::path& file);
  // The image, decoded on the first call. A file spoiled after the check gives a null pixmap.
  const QPixmap& pixmap() const;
  // The size the header gives, known without decoding.
  QSize size() const { return size_; }

 private:
  QString path_;
  QSize size_;
  mutable std::optional<QPixmap> pixmap_;
};

}  // namespace lcs
