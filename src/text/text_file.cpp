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
  // One allocation of the size the file has and one byte more, so that the read which finds the
  // end (or a file that grew since) needs no second one: a text that grew by copying held the
  // file twice, and three times at the copy.
  r.content.resize(static_cast<size_t>(size) + 1);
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
  // Shortened in place: a copy to the exact size would hold the text twice for a moment.
  r.content.resize(have);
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
  // Appended: g++ 12 at -O3 warns (-Wrestrict) about a literal + std::string&&.
  std::string prefix = ".";
  return prefix.append(target.filename().string()).append(kTempInfix);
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

// True for the names our temporaries have: ".NAME.lcs-" followed by 16 hexadecimal digits and
// ".tmp".
bool is_temporary_name(const std::string& name) {
  const size_t infix = std::strlen(kTempInfix), suffix = std::strlen(kTempSuffix);
  if (name.size() < 1 + infix + 16 + suffix || name[0] != '.') return false;
  const size_t tag = name.size() - suffix - 16;
  return name.compare(name.size() - suffix, suffix, kTempSuffix) == 0 &&
         name.compare(tag - infix, infix, kTempInfix) == 0 &&
         name.find_first_not_of("0123456789abcdef", tag) == name.size() - suffix;
}

// Removes the temporaries of saves into `dir` that died before renaming theirs, whichever file
// they were for: a live save holds a lock on its temporary from before it has a name, so a
// temporary whose lock can be taken belongs to no running save. Only our own names, regular
// files of this user, are looked at.
void remove_stale_temporaries(int dir_fd) {
  int scan_fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scan_fd < 0) return;
  DIR* d = ::fdopendir(scan_fd);
  if (!d) {
    ::close(scan_fd);
    return;
  }
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (!is_temporary_name(name)) continue;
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

// 64-bit FNV-1a: a save's backup is named after the text that the save puts in place, so that
// whoever finds the backup later can tell a finished save from an interrupted one.
constexpr std::uint64_t kTextHashStart = 0xcbf29ce484222325ull;
std::uint64_t text_hash(std::string_view s, std::uint64_t h = kTextHashStart) {
  for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// A whole text as a source of one piece.
TextSource source_of(const std::string& content) {
  return [&content](const TextSink& sink) { return sink(content); };
}

// What giving a source's text to a file came to.
struct Streamed {
  bool ok = false;
  std::size_t bytes = 0;
  int error = 0;       // errno of the write that failed
  std::string thrown;  // what the source threw, if it did
  // The reason of a failure: what the source threw, or "WHAT: " and the system's reason.
  std::string why(const std::string& what) const {
    return thrown.empty() ? what + ": " + errno_text(error) : thrown;
  }
};

// Writes a source's text to fd where it stands. No exception of the source gets out: a half
// written file must be cleaned up like one the disk refused.
Streamed stream_to(int fd, const TextSource& text) {
  Streamed s;
  try {
    s.ok = text([&](std::string_view piece) {
      if (!write_all(fd, piece.data(), piece.size())) {
        s.error = errno;
        return false;
      }
      s.bytes += piece.size();
      return true;
    });
  } catch (const std::exception& e) {
    s.ok = false;
    s.thrown = e.what();
    if (s.thrown.empty()) s.thrown = "the text could not be made";
  }
  if (!s.ok && s.thrown.empty() && s.error == 0) s.error = EIO;
  return s;
}

// The hash of a source's text; false with *thrown when the source threw.
bool hash_of(const TextSource& text, std::uint64_t* hash, std::string* thrown) {
  std::uint64_t h = kTextHashStart;
  try {
    if (!text([&](std::string_view piece) {
          h = text_hash(piece, h);
          return true;
        })) {
      *thrown = "the text could not be made";
      return false;
    }
  } catch (const std::exception& e) {
    *thrown = e.what();
    return false;
  }
  *hash = h;
  return true;
}

constexpr const char* kBackupInfix = ".backup-";

// ".NAME.backup-" followed by the file's inode and the hash of the new text, in hexadecimal.
std::string backup_name(const std::string& base, ino_t ino, std::uint64_t new_hash) {
  char tag[40];
  std::snprintf(tag, sizeof tag, "%llx-%016llx", static_cast<unsigned long long>(ino),
                static_cast<unsigned long long>(new_hash));
  return "." + base + kBackupInfix + tag;
}

// Reads the inode and hash back from a backup's name; false when it is not one of ours.
bool parse_backup_name(const std::string& name, const std::string& base, ino_t* ino,
                       std::uint64_t* hash) {
  const std::string prefix = "." + base + kBackupInfix;
  if (name.rfind(prefix, 0) != 0) return false;
  const std::string tag = name.substr(prefix.size());
  const size_t dash = tag.find('-');
  if (dash == std::string::npos || dash == 0 || dash > 16 || tag.size() != dash + 17) return false;
  if (tag.find_first_not_of("0123456789abcdef") != dash ||
      tag.find_first_not_of("0123456789abcdef", dash + 1) != std::string::npos)
    return false;
  *ino = static_cast<ino_t>(std::stoull(tag.substr(0, dash), nullptr, 16));
  *hash = std::stoull(tag.substr(dash + 1), nullptr, 16);
  return true;
}

// Writes content over the file open at fd, from its start, and cuts it to that length.
bool overwrite(int fd, const std::string& content) {
  return ::lseek(fd, 0, SEEK_SET) == 0 && write_all(fd, content.data(), content.size()) &&
         ::ftruncate(fd, static_cast<off_t>(content.size())) == 0 && ::fsync(fd) == 0;
}

// overwrite for a source's text.
Streamed overwrite(int fd, const TextSource& text) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return Streamed{false, 0, errno, {}};
  Streamed s = stream_to(fd, text);
  if (s.ok && (::ftruncate(fd, static_cast<off_t>(s.bytes)) != 0 || ::fsync(fd) != 0)) {
    s.ok = false;
    s.error = errno;
  }
  return s;
}

// Writes content into the existing file at `target` itself (its inode, so every hard link sees
// it). No system call replaces a file's text in one step without a new inode, so the old text is
// first put beside it, whole and on disk, under a name that records the inode and the new text's
// hash, and locked for as long as the save runs. A save cut off while the file is being written
// leaves that backup, and finish_interrupted_save (at the next save or Open of the file) puts
// the old text back or, where the new text was already whole, just removes the backup.
bool write_in_place(int dir_fd, const fs::path& target, const TextSource& text, std::string* err) {
  const std::string base = target.filename().string();
  Fd fd(::openat(dir_fd, base.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.fd < 0) {
    *err = "cannot write " + target.string() + ": " + errno_text(errno);
    return false;
  }
  struct stat st;
  if (::fstat(fd.fd, &st) != 0) {
    *err = "cannot write " + target.string() + ": " + errno_text(errno);
    return false;
  }
  auto old = read_regular_file(target, SIZE_MAX / 2);
  if (!old.ok()) {
    *err = old.error;
    return false;
  }
  std::uint64_t new_hash = 0;
  if (!hash_of(text, &new_hash, err)) return false;
  const std::string backup = backup_name(base, st.st_ino, new_hash);
  std::string temp;
  Fd b(create_temporary(dir_fd, temp_prefix(target), &temp));
  auto drop_temp = [&] {
    if (!temp.empty()) ::unlinkat(dir_fd, temp.c_str(), 0);
  };
  if (b.fd < 0) {
    *err = "cannot create a backup beside " + target.string() + ": " + errno_text(errno);
    return false;
  }
  if (!write_all(b.fd, old.content.data(), old.content.size()) || ::fsync(b.fd) != 0) {
    *err = "cannot write a backup beside " + target.string() + ": " + errno_text(errno);
    drop_temp();
    return false;
  }
  // The backup takes its name only once it is whole; it must not replace a backup already there.
  const std::string proc = "/proc/self/fd/" + std::to_string(b.fd);
  const bool named = temp.empty() ? ::linkat(AT_FDCWD, proc.c_str(), dir_fd, backup.c_str(),
                                             AT_SYMLINK_FOLLOW) == 0
                                  : ::linkat(dir_fd, temp.c_str(), dir_fd, backup.c_str(), 0) == 0;
  const int link_errno = errno;
  drop_temp();
  if (!named) {
    *err = "cannot create a backup beside " + target.string() + ": " + errno_text(link_errno);
    return false;
  }
  ::fsync(dir_fd);
  const Streamed written = overwrite(fd.fd, text);
  if (!written.ok) {
    // Put the old text back; the backup stays only if even that fails.
    const bool restored = overwrite(fd.fd, old.content);
    if (restored) ::unlinkat(dir_fd, backup.c_str(), 0);
    *err = written.why("cannot write " + target.string()) +
           (restored ? std::string() : "; the previous text is in " + backup);
    return false;
  }
  ::unlinkat(dir_fd, backup.c_str(), 0);
  ::fsync(dir_fd);
  return true;
}

// finish_interrupted_save for the file `base` in the open folder dir_fd.
bool finish_in_folder(int dir_fd, const fs::path& target, std::string* err) {
  const std::string base = target.filename().string();
  const std::string prefix = "." + base + kBackupInfix;
  std::vector<std::string> backups;
  {
    int scan_fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (scan_fd < 0) return true;
    DIR* d = ::fdopendir(scan_fd);
    if (!d) {
      ::close(scan_fd);
      return true;
    }
    while (dirent* e = ::readdir(d))
      if (std::string_view(e->d_name).substr(0, prefix.size()) == prefix)
        backups.emplace_back(e->d_name);
    ::closedir(d);
  }
  bool ok = true;
  for (const std::string& name : backups) {
    ino_t ino = 0;
    std::uint64_t hash = 0;
    if (!parse_backup_name(name, base, &ino, &hash)) continue;
    Fd b(::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (b.fd < 0) continue;
    struct stat bst, tst;
    // Only a backup this user made and no save holds any more.
    if (::fstat(b.fd, &bst) != 0 || !S_ISREG(bst.st_mode) || bst.st_uid != ::geteuid() ||
        bst.st_nlink != 1 || ::flock(b.fd, LOCK_EX | LOCK_NB) != 0)
      continue;
    // The file it was made for, still under its name; a file put there since is left alone.
    if (::fstatat(dir_fd, base.c_str(), &tst, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(tst.st_mode) ||
        tst.st_ino != ino || tst.st_dev != bst.st_dev)
      continue;
    FileReadResult now = read_regular_file(target, SIZE_MAX / 2);
    if (!now.ok()) {
      *err = now.error;
      ok = false;
      continue;
    }
    if (text_hash(now.content) != hash) {
      FileReadResult old =
          read_regular_file(fs::path("/proc/self/fd") / std::to_string(b.fd), SIZE_MAX / 2);
      if (!old.ok()) {
        *err = "cannot read the backup " + name + ": " + old.reason;
        ok = false;
        continue;
      }
      if (old.content != now.content) {
        // Cut off while the new text was going in: the old text goes back.
        Fd t(::openat(dir_fd, base.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
        if (t.fd < 0 || !overwrite(t.fd, old.content)) {
          *err = "cannot put the previous text back into " + target.string() + ": " +
                 errno_text(errno) + "; it is in " + name;
          ok = false;
          continue;
        }
      }
    }
    ::unlinkat(dir_fd, name.c_str(), 0);
    ::fsync(dir_fd);
  }
  return ok;
}

}  // namespace

FileWriteResult write_file_safely(const std::filesystem::path& p, const std::string& content) {
  return write_file_safely(p, source_of(content));
}

FileWriteResult write_file_safely(const std::filesystem::path& p, const TextSource& text) {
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
  // A save of this file that was cut off in the middle is finished first, so that the text read
  // back as "old" below is whole.
  if (exists && !finish_in_folder(dir_fd.fd, target, &err)) return fail(err);
  if (exists && old_st.st_nlink > 1) {
    if (!write_in_place(dir_fd.fd, target, text, &err)) return fail(err);
    r.status = FileWriteResult::Status::Ok;
    return r;
  }

  const std::string prefix = temp_prefix(target);
  remove_stale_temporaries(dir_fd.fd);
  std::string name;
  Fd fd(create_temporary(dir_fd.fd, prefix, &name));
  if (fd.fd < 0) return fail("cannot create a file in " + dir.string() + ": " + errno_text(errno));
  auto drop = [&](const std::string& why) {
    if (!name.empty()) ::unlinkat(dir_fd.fd, name.c_str(), 0);
    return fail(why);
  };
  const Streamed written = stream_to(fd.fd, text);
  if (!written.ok) return drop(written.why("cannot write " + target.string()));
  if (exists) {
    // The owner first: changing it clears the set-id bits that the mode then restores.
    if (::fchown(fd.fd, old_st.st_uid, old_st.st_gid) != 0) {
      // Not allowed to give the file away: keep the owner by writing in place instead.
      if (!name.empty()) ::unlinkat(dir_fd.fd, name.c_str(), 0);
      if (!write_in_place(dir_fd.fd, target, text, &err)) return fail(err);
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

void remove_stale_temporaries(const std::filesystem::path& dir) {
  Fd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd.fd >= 0) remove_stale_temporaries(dir_fd.fd);
}

bool finish_interrupted_save(const std::filesystem::path& p, std::string* err) {
  FileWriteResult r = resolve_links(p);
  if (!r.ok()) return true;  // nothing there to finish
  fs::path dir = r.target.parent_path();
  if (dir.empty()) dir = ".";
  Fd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd.fd < 0) return true;
  std::string why;
  if (finish_in_folder(dir_fd.fd, r.target, &why)) return true;
  if (err) *err = why;
  return false;
}

bool write_file_atomically(const std::filesystem::path& p, const std::string& content,
                           std::string* err) {
  return write_file_atomically(p, source_of(content), err);
}

bool write_file_atomically(const std::filesystem::path& p, const TextSource& text,
                           std::string* err) {
  FileWriteResult r = write_file_safely(p, text);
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
