#include "text/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace lcs {

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      out.push_back(std::move(cur));
      cur.clear();
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  out.push_back(std::move(cur));
  return out;
}

bool is_existing_file(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

std::optional<std::string> read_whole_file(const std::filesystem::path& p) {
  if (!is_existing_file(p)) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

bool write_file_atomically(const std::filesystem::path& p, const std::string& content,
                           std::string* err) {
  auto fail = [&](const std::string& what) {
    if (err) *err = what;
    return false;
  };
  // A link is written through, so the link stays and the file it names gets the new text.
  std::filesystem::path target = p;
  std::error_code ec;
  for (int hops = 0; hops < 16 && std::filesystem::is_symlink(target, ec); ++hops) {
    std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0)
    return fail(std::string("cannot create a file in ") + dir.string() + ": " +
                std::strerror(errno));
  const char* data = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      ::unlink(name.data());
      return fail(std::string("cannot write ") + p.string() + ": " + std::strerror(e));
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  // Close even when fsync fails, so no descriptor is left open.
  int e = ::fsync(fd) != 0 ? errno : 0;
  if (::close(fd) != 0 && e == 0) e = errno;
  if (e != 0) {
    ::unlink(name.data());
    return fail(std::string("cannot write ") + p.string() + ": " + std::strerror(e));
  }
  // A replaced file keeps its permissions; a new one gets the usual ones rather than mkstemp's
  // 0600.
  struct stat old_stat;
  if (::stat(target.c_str(), &old_stat) == 0) {
    ::chmod(name.data(), old_stat.st_mode & 07777);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(name.data(), 0666 & ~mask);
  }
  if (std::rename(name.data(), target.c_str()) != 0) {
    e = errno;
    ::unlink(name.data());
    return fail(std::string("cannot replace ") + p.string() + ": " + std::strerror(e));
  }
  // The rename itself reaches the disk only with the folder.
  int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return true;
}

bool is_valid_utf8(const std::string& s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len;
    unsigned cp;
    if ((c & 0xE0) == 0xC0)
      len = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
      len = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
      len = 4, cp = c & 0x07;
    else
      return false;
    if (i + len > n) return false;
    for (int k = 1; k < len; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

std::optional<int> parse_int(const std::string& s) {
  if (s.empty()) return std::nullopt;
  size_t i = 0;
  bool neg = false;
  if (s[0] == '-') {
    neg = true;
    i = 1;
    if (s.size() == 1) return std::nullopt;
  }
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
    if (v > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
  }
  if (neg) v = -v;
  if (v > INT_MAX || v < INT_MIN) return std::nullopt;
  return static_cast<int>(v);
}

std::optional<FirstRunFlags> parse_flags(const std::string& text, std::string* err) {
  std::vector<std::string> pieces = split_lines(text);
  if (pieces.size() < 2) {
    if (err) *err = "it needs two lines, a language flag and a terms flag";
    return std::nullopt;
  }
  FirstRunFlags f;
  for (size_t i = 0; i < pieces.size(); ++i) {
    auto v = parse_int(pieces[i]);
    if (!v) {
      if (err)
        *err = "line " + std::to_string(i + 1) + " is not a whole number: \"" + pieces[i] + "\"";
      return std::nullopt;
    }
    f.values.push_back(*v);
  }
  return f;
}

std::string format_flags(const std::vector<int>& values) {
  std::string s = std::to_string(values.size() > 0 ? values[0] : 0);
  s += '\n';
  s += std::to_string(values.size() > 1 ? values[1] : 0);
  return s;
}

}  // namespace lcs
