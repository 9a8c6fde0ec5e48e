#include "picture_file.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <cstdio>
#include <cstdlib>

#include "platform/qt_setup.h"
#include "text/text_file.h"

namespace lcs::tool {

namespace {

// Every PNG ends with an empty IEND chunk: its length, its type and its CRC.
constexpr char kPngEnd[] = "\x00\x00\x00\x00IEND\xae\x42\x60\x82";
constexpr int kPngEndBytes = sizeof kPngEnd - 1;

// What the message handler, a plain function, puts before a note: "circuit-tool render".
std::string quiet_qt_prefix;

void print_serious_notes(QtMsgType type, const QMessageLogContext&, const QString& msg) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    fprintf(stderr, "%s: %s\n", quiet_qt_prefix.c_str(), msg.toLocal8Bit().constData());
}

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

OffscreenQt::OffscreenQt(const char* command, Needs needs) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  quiet_qt_prefix = std::string("circuit-tool ") + command;
  previous_ = qInstallMessageHandler(print_serious_notes);
  if (QCoreApplication::instance()) return;
  // The application keeps these for its whole life.
  static int argc = 1;
  static char arg0[] = "circuit-tool";
  static char* argv[] = {arg0, nullptr};
  prepare_qt_environment();
  if (needs == Needs::Widgets)
    own_app_ = std::make_unique<QApplication>(argc, argv);
  else
    own_app_ = std::make_unique<QGuiApplication>(argc, argv);
}

OffscreenQt::~OffscreenQt() {
  // The application goes first, while its notes are still held back.
  own_app_.reset();
  qInstallMessageHandler(previous_);
}

}  // namespace lcs::tool
