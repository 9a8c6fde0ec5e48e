#include "text/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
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

namespace {

std::string errno_text(int e) { return std::strerror(e); }

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

bool write_all(int fd, const char* data, size_t left) {
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

FileReadResult read_regular_file(const std::filesystem::path& p, std::size_t max_bytes) {
  FileReadResult r;
  auto fail = [&](FileReadResult::Status st, const std::string& why) {
    r.status = st;
    r.reason = why;
    r.error = p.string() + ": " + why;
    r.content.clear();
    return r;
  };
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused just below.
  Fd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.fd < 0) {
    const int e = errno;
    return fail(e == ENOENT ? FileReadResult::Status::Missing : FileReadResult::Status::Unreadable,
                errno_text(e));
  }
  struct stat st;
  if (::fstat(fd.fd, &st) != 0) return fail(FileReadResult::Status::Unreadable, errno_text(errno));
  if (!S_ISREG(st.st_mode)) return fail(FileReadResult::Status::NotRegular, "not a regular file");
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > max_bytes)
    return fail(FileReadResult::Status::TooLarge, "the file has " + std::to_string(size) +
                                                      " bytes, more than the limit of " +
                                                      std::to_string(max_bytes));
  r.content.resize(static_cast<size_t>(size));
  size_t have = 0;
  // The file may change while it is read: read what is there, up to the limit and one byte more
  // to see whether it grew past it.
  while (true) {
    if (have == r.content.size()) {
      if (have > max_bytes) break;
      r.content.resize(std::min(have + 65536, max_bytes + 1));
    }
    ssize_t n = ::read(fd.fd, r.content.data() + have, r.content.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(FileReadResult::Status::Unreadable, errno_text(errno));
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  if (have > max_bytes)
    return fail(FileReadResult::Status::TooLarge,
                "the file grew past the limit of " + std::to_string(max_bytes) + " bytes");
  r.content.resize(have);
  r.content.shrink_to_fit();
  r.status = FileReadResult::Status::Ok;
  return r;
}

std::optional<std::string> read_whole_file(const std::filesystem::path& p) {
  FileReadResult r = read_regular_file(p);
  if (!r.ok()) return std::nullopt;
  return std::move(r.content);
}

namespace {

namespace fs = std::filesystem;

// Our temporaries are named ".NAME.lcs-XXXXXX.tmp" beside NAME.
constexpr const char* kTempInfix = ".lcs-";
constexpr const char* kTempSuffix = ".tmp";

std::string temp_prefix(const fs::path& target) {
  return "." + target.filename().string() + kTempInfix;
}

// Follows a chain of symbolic links to the name it ends at. The links themselves stay.
FileWriteResult resolve_links(const fs::path& p) {
  FileWriteResult r;
  fs::path cur = p;
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (::lstat(cur.c_str(), &st) != 0) {
      if (errno == ENOENT && hops > 0) {
        r.status = FileWriteResult::Status::DanglingLink;
        r.error = p.string() + ": the link leads to " + cur.string() + ", which does not exist";
        r.target = cur;
        return r;
      }
      break;  // a new file, or an error the write will report
    }
    if (!S_ISLNK(st.st_mode)) break;
    // The kernel's own limit for a path's links (SYMLOOP_MAX, 40 on Linux).
    if (hops >= 40) {
      r.status = FileWriteResult::Status::LinkLoop;
      r.error = p.string() + ": the symbolic links form a loop";
      r.target = p;
      return r;
    }
    std::error_code ec;
    fs::path next = fs::read_symlink(cur, ec);
    if (ec) {
      r.error = cur.string() + ": " + ec.message();
      r.target = cur;
      return r;
    }
    cur = next.is_absolute() ? next : cur.parent_path() / next;
  }
  r.status = FileWriteResult::Status::Ok;
  r.target = cur;
  return r;
}

// Removes the temporaries of saves into `dir` that died before renaming theirs: a live save
// holds a lock on its temporary from before it has a name, so a temporary whose lock can be
// taken belongs to no running save. Only our own names, regular files of this user, are looked at.
void remove_stale_temporaries(int dir_fd, const std::string& prefix) {
  int scan_fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scan_fd < 0) return;
  DIR* d = ::fdopendir(scan_fd);
  if (!d) {
    ::close(scan_fd);
    return;
  }
  const std::string suffix = kTempSuffix;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    Fd fd(::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.fd < 0) continue;
    struct stat st, again;
    if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (::flock(fd.fd, LOCK_EX | LOCK_NB) != 0) continue;  // a save in progress
    // Still the same file under that name?
    if (::fstatat(dir_fd, name.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0 ||
        again.st_ino != st.st_ino || again.st_dev != st.st_dev)
      continue;
    ::unlinkat(dir_fd, name.c_str(), 0);
  }
  ::closedir(d);
}

// A new file in `dir` that only this process knows: unnamed where the file system allows
// (O_TMPFILE), otherwise a locked named temporary. *name is empty for an unnamed one.
int create_temporary(int dir_fd, const std::string& prefix, std::string* name) {
  name->clear();
  int fd = ::openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::flock(fd, LOCK_EX);  // before it ever has a name
    return fd;
  }
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char tag[17];
    std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(rng()));
    std::string candidate = prefix + tag + kTempSuffix;
    fd = ::openat(dir_fd, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                  0600);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX);
      *name = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// Gives an unnamed temporary a locked name so that it can be renamed over the target.
bool name_temporary(int dir_fd, int fd, const std::string& prefix, std::string* name) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char tag[17];
    std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(rng()));
    std::string candidate = prefix + tag + kTempSuffix;
    if (::linkat(AT_FDCWD, proc.c_str(), dir_fd, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      *name = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

// Writes content into the existing file at `target` itself (its inode, so every hard link sees
// it), after a backup copy of the old text beside it has reached the disk.
bool write_in_place(int dir_fd, const fs::path& target, const std::string& content,
                    std::string* err) {
  const std::string base = target.filename().string();
  auto old = read_regular_file(target, SIZE_MAX / 2);
  if (!old.ok()) {
    *err = old.error;
    return false;
  }
  std::string backup;
  const std::string prefix = "." + base + ".backup-";
  {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    int bfd = -1;
    for (int attempt = 0; attempt < 100 && bfd < 0; ++attempt) {
      char tag[17];
      std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(rng()));
      backup = prefix + tag;
      bfd = ::openat(dir_fd, backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                     0600);
      if (bfd < 0 && errno != EEXIST) break;
    }
    if (bfd < 0) {
      *err = "cannot create a backup beside " + target.string() + ": " + errno_text(errno);
      return false;
    }
    Fd b(bfd);
    if (!write_all(b.fd, old.content.data(), old.content.size()) || ::fsync(b.fd) != 0) {
      *err = "cannot write a backup beside " + target.string() + ": " + errno_text(errno);
      ::unlinkat(dir_fd, backup.c_str(), 0);
      return false;
    }
  }
  ::fsync(dir_fd);
  Fd fd(::openat(dir_fd, base.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.fd < 0) {
    *err = "cannot write " + target.string() + ": " + errno_text(errno);
    ::unlinkat(dir_fd, backup.c_str(), 0);
    return false;
  }
  if (!write_all(fd.fd, content.data(), content.size()) ||
      ::ftruncate(fd.fd, static_cast<off_t>(content.size())) != 0 || ::fsync(fd.fd) != 0) {
    const int e = errno;
    // Put the old text back; the backup stays only if even that fails.
    bool restored = ::lseek(fd.fd, 0, SEEK_SET) == 0 &&
                    write_all(fd.fd, old.content.data(), old.content.size()) &&
                    ::ftruncate(fd.fd, static_cast<off_t>(old.content.size())) == 0 &&
                    ::fsync(fd.fd) == 0;
    if (restored) ::unlinkat(dir_fd, backup.c_str(), 0);
    *err = "cannot write " + target.string() + ": " + errno_text(e) +
           (restored ? std::string() : "; the previous text is in " + backup);
    return false;
  }
  ::unlinkat(dir_fd, backup.c_str(), 0);
  ::fsync(dir_fd);
  return true;
}

}  // namespace

FileWriteResult write_file_safely(const std::filesystem::path& p, const std::string& content) {
  FileWriteResult r = resolve_links(p);
  if (!r.ok()) return r;
  const fs::path target = r.target;
  r.status = FileWriteResult::Status::Failed;
  auto fail = [&](const std::string& why) {
    r.status = FileWriteResult::Status::Failed;
    r.error = why;
    return r;
  };
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  const std::string base = target.filename().string();
  if (base.empty() || base == "." || base == "..") return fail(p.string() + ": not a file name");
  Fd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd.fd < 0)
    return fail("cannot open the folder " + dir.string() + ": " + errno_text(errno));

  struct stat old_st;
  const bool exists = ::fstatat(dir_fd.fd, base.c_str(), &old_st, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists) {
    if (!S_ISREG(old_st.st_mode)) return fail(target.string() + ": not a regular file");
    // A file that nobody may write is meant to stay as it is, whoever asks.
    if ((old_st.st_mode & 0222) == 0 || ::faccessat(dir_fd.fd, base.c_str(), W_OK, 0) != 0) {
      r.status = FileWriteResult::Status::ReadOnly;
      r.error = target.string() + ": the file is read-only";
      return r;
    }
  }
  std::string err;
  if (exists && old_st.st_nlink > 1) {
    if (!write_in_place(dir_fd.fd, target, content, &err)) return fail(err);
    r.status = FileWriteResult::Status::Ok;
    return r;
  }

  const std::string prefix = temp_prefix(target);
  remove_stale_temporaries(dir_fd.fd, prefix);
  std::string name;
  Fd fd(create_temporary(dir_fd.fd, prefix, &name));
  if (fd.fd < 0) return fail("cannot create a file in " + dir.string() + ": " + errno_text(errno));
  auto drop = [&](const std::string& why) {
    if (!name.empty()) ::unlinkat(dir_fd.fd, name.c_str(), 0);
    return fail(why);
  };
  if (!write_all(fd.fd, content.data(), content.size()))
    return drop("cannot write " + target.string() + ": " + errno_text(errno));
  if (exists) {
    // The owner first: changing it clears the set-id bits that the mode then restores.
    if (::fchown(fd.fd, old_st.st_uid, old_st.st_gid) != 0) {
      // Not allowed to give the file away: keep the owner by writing in place instead.
      if (!name.empty()) ::unlinkat(dir_fd.fd, name.c_str(), 0);
      if (!write_in_place(dir_fd.fd, target, content, &err)) return fail(err);
      r.status = FileWriteResult::Status::Ok;
      return r;
    }
    ::fchmod(fd.fd, old_st.st_mode & 07777);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd.fd, 0666 & ~mask);
  }
  if (::fsync(fd.fd) != 0)
    return drop("cannot write " + target.string() + ": " + errno_text(errno));
  if (name.empty() && !name_temporary(dir_fd.fd, fd.fd, prefix, &name))
    return fail("cannot create a file in " + dir.string() + ": " + errno_text(errno));
  if (::renameat(dir_fd.fd, name.c_str(), dir_fd.fd, base.c_str()) != 0)
    return drop("cannot replace " + target.string() + ": " + errno_text(errno));
  // The rename itself reaches the disk only with the folder.
  ::fsync(dir_fd.fd);
  r.status = FileWriteResult::Status::Ok;
  return r;
}

bool write_file_atomically(const std::filesystem::path& p, const std::string& content,
                           std::string* err) {
  FileWriteResult r = write_file_safely(p, content);
  if (!r.ok() && err) *err = r.error;
  return r.ok();
}

namespace {

// The one escaping rule of quote_for_message and escape_for_terminal. Quoted: in double quotes,
// with quotes and backslashes escaped and a C1 control as \u00XX; bare: nothing around it and
// every escaped byte as \xHH.
std::string escape_text(std::string_view s, std::size_t max_chars, bool quoted) {
  std::string out = quoted ? "\"" : "";
  size_t chars = 0, i = 0;
  auto hex = [&](unsigned v) {
    char b[5];
    std::snprintf(b, sizeof b, "\\x%02x", v);
    out += b;
  };
  while (i < s.size()) {
    if (chars == max_chars) {
      out += "...";
      break;
    }
    ++chars;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      if (c == 0)
        out += "\\0";
      else if (quoted && (c == '"' || c == '\\'))
        out += {'\\', static_cast<char>(c)};
      else if (c < 0x20 || c == 0x7f)
        hex(c);
      else
        out += static_cast<char>(c);
      continue;
    }
    // One UTF-8 sequence, kept when valid; a byte that starts none is escaped alone.
    const size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    const std::string seq(len && i + len <= s.size() ? s.substr(i, len) : std::string_view());
    if (seq.empty() || !is_valid_utf8(seq)) {
      hex(c);
      ++i;
      continue;
    }
    if (len == 2 && c == 0xC2 && static_cast<unsigned char>(seq[1]) < 0xA0) {
      // C1 controls (U+0080..U+009F): some terminals obey them as escapes.
      if (quoted) {
        char b[8];
        std::snprintf(b, sizeof b, "\\u%04x", static_cast<unsigned char>(seq[1]) & 0xff);
        out += b;
      } else {
        hex(c);
        hex(static_cast<unsigned char>(seq[1]));
      }
    } else {
      out += seq;
    }
    i += len;
  }
  if (quoted) out += '"';
  return out;
}

}  // namespace

std::string quote_for_message(std::string_view s, std::size_t max_chars) {
  return escape_text(s, max_chars, true);
}

std::string escape_for_terminal(std::string_view s) {
  return escape_text(s, std::string_view::npos, false);
}

bool is_plain_language_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\\r\n\0", 5)) == std::string_view::npos;
}

bool is_valid_utf8(std::string_view s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    // Eight bytes at a time through plain ASCII, which is nearly all of a circuit file.
    std::uint64_t eight;
    if (i + 8 <= n &&
        (std::memcpy(&eight, s.data() + i, 8), (eight & 0x8080808080808080ull) == 0)) {
      i += 8;
      continue;
    }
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

std::optional<int> parse_int(std::string_view s) {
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
  // One final line break, as most editors add, ends the last flag; it starts no third one.
  if (pieces.size() > 2 && pieces.back().empty()) pieces.pop_back();
  if (pieces.size() < 2) {
    if (err) *err = "it needs two lines, a language flag and a terms flag";
    return std::nullopt;
  }
  FirstRunFlags f;
  for (size_t i = 0; i < pieces.size(); ++i) {
    auto v = parse_int(pieces[i]);
    if (!v) {
      if (err)
        *err = "line " + std::to_string(i + 1) +
               " is not a whole number: " + quote_for_message(pieces[i]);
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
