#pragma once
// Pictures written the way circuit files are: complete or not at all, the old picture kept when
// the new one cannot be written.

#include <QtGlobal>
#include <filesystem>
#include <memory>
#include <string>

class QCoreApplication;
class QImage;

namespace lcs::tool {

// Encodes image as PNG in memory, checks that the encoding is whole (it ends with its IEND
// chunk), and only then replaces png with it through write_file_safely: a full disk, a file
// size limit or a kill leaves the old picture (or no file) and never a truncated one. On failure
// returns false and sets *err to the reason, naming the file where it is about the file
// ("cannot write /home/me/c17.png: No space left on device").
// A process that writes pictures should ignore SIGXFSZ, so that a file size limit is a failed
// write rather than the end of the program.
bool write_png_safely(const QImage& image, const std::filesystem::path& png, std::string* err);

// The toolkit a drawing command needs, for as long as this lives: the offscreen platform unless
// QT_QPA_PLATFORM names another; the toolkit's own notes (a missing runtime folder and the like)
// kept out of our messages, but for critical and fatal ones, which go to standard error after
// "circuit-tool COMMAND: "; and an application when there is none yet (a test runs the commands
// inside its own). Images is a QGuiApplication, enough to paint an image with the toolkit's
// fonts; Widgets a QApplication, for drawing the program's own widgets. One at a time.
class OffscreenQt {
 public:
  enum class Needs { Images, Widgets };
  OffscreenQt(const char* command, Needs needs);
  ~OffscreenQt();
  OffscreenQt(const OffscreenQt&) = delete;
  OffscreenQt& operator=(const OffscreenQt&) = delete;

 private:
  QtMessageHandler previous_;
  std::unique_ptr<QCoreApplication> own_app_;
};

}  // namespace lcs::tool
