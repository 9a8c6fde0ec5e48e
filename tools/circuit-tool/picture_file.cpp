#include "picture_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include "text/text_file.h"

namespace lcs::tool {

namespace {

// Every PNG ends with an empty IEND chunk: its length, its type and its CRC.
constexpr char kPngEnd[] = "\x00\x00\x00\x00IEND\xae\x42\x60\x82";
constexpr int kPngEndBytes = sizeof kPngEnd - 1;

}  // namespace

bool write_png_safely(const QImage& image, const std::filesystem::path& png, std::string* err) {
  if (image.isNull()) {
    *err = "there is no picture to write";
    return false;
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) {
    *err = "the picture cannot be encoded as PNG: " + writer.errorString().toStdString();
    return false;
  }
  buffer.close();
  if (bytes.size() < kPngEndBytes ||
      !bytes.endsWith(QByteArray::fromRawData(kPngEnd, kPngEndBytes))) {
    *err = "the picture was not encoded whole";
    return false;
  }
  const FileWriteResult r =
      write_file_safely(png, std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
  if (!r.ok()) *err = r.error;
  return r.ok();
}

}  // namespace lcs::tool
