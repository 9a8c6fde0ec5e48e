/*
 * Picks the working directory at start-up and, for an installed program, fills a per-user folder
 * from the installed template. The steps run in a fixed order: find the template relative to the
 * executable's folder, derive the user's folder from the two values passed in, copy what is
 * missing, and only then enter the folder. The filesystem calls take error codes, and a failure
 * that stops the sequence comes back as text in the result.
 */
#include "app/data_folder.h"

#include <system_error>

namespace lcs {

namespace fs = std::filesystem;

namespace {

std::string describe(const fs::path& p, const std::error_code& ec) {
  return p.string() + ": " + ec.message();
}

// Copies one file so that `to` either does not exist or is complete: the copy goes to a
// temporary name beside it first.
bool copy_missing_file(const fs::path& from, const fs::path& to, std::string* err) {
  fs::path partial = to;
  partial += ".partial";
  std::error_code ec;
  fs::remove(partial, ec);  // a leftover of an interrupted start
  if (!fs::copy_file(from, partial, fs::copy_options::overwrite_existing, ec)) {
    *err = "cannot copy " + from.string() + " to " + partial.string() + ": " + ec.message();
    fs::remove(partial, ec);
    return false;
  }
  // The template is read-only for users; the copy must be theirs to change.
  fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                  ec);
  // Both names are in one folder, so the rename stays on one filesystem and needs no second copy.
  fs::rename(partial, to, ec);
  if (ec) {
    *err = "cannot rename " + partial.string() + ": " + ec.message();
    std::error_code ignored;
    fs::remove(partial, ignored);
    return false;
  }
  return true;
}

}  // namespace

std::optional<fs::path> installed_template(const fs::path& exe_dir) {
  if (exe_dir.empty()) return std::nullopt;
  fs::path t = exe_dir / ".." / "share" / kDataFolderName / "data";
  std::error_code ec;
  if (!fs::is_directory(t, ec)) return std::nullopt;
  // Folds the ".." away: /usr/bin leads to /usr/share/logic-circuit-simulator/data.
  return t.lexically_normal();
}

bool is_inside(const fs::path& path, const fs::path& folder) {
  const fs::path rel = path.lexically_relative(folder);
  // For the folder /a, the path /a/b gives "b" and is inside, /a gives ".", and /x gives "../x".
  // The result is empty when no relative path exists, as between an absolute and a relative one;
  // that test must come first, because begin() is dereferenced last.
  return !rel.empty() && rel != "." && *rel.begin() != "..";
}

std::optional<fs::path> user_folder(const char* xdg_data_home, const char* home) {
  if (xdg_data_home && *xdg_data_home) {
    fs::path p = xdg_data_home;
    if (p.is_absolute()) return p / kDataFolderName;
  }
  if (home && *home) {
    fs::path p = home;
    if (p.is_absolute()) return p / ".local" / "share" / kDataFolderName;
  }
  return std::nullopt;
}

FillResult fill_user_folder(const fs::path& template_data, const fs::path& user_dir) {
  FillResult r;
  std::error_code ec;
  if (!fs::is_directory(template_data, ec)) {
    r.error = template_data.string() + ": the installed data folder is missing.";
    return r;
  }
  const fs::path target = user_dir / "data";
  fs::create_directories(target, ec);
  if (ec) {
    r.error = "cannot create " + describe(target, ec);
    return r;
  }
  fs::recursive_directory_iterator it(template_data, ec), end;
  if (ec) {
    r.error = "cannot read " + describe(template_data, ec);
    return r;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::directory_entry& entry = *it;
    const fs::path rel = entry.path().lexically_relative(template_data);
    const fs::path dest = target / rel;
    std::error_code sec;
    // Does not follow links, so a link counts as neither folder nor regular file and matches no
    // branch below.
    const fs::file_status st = entry.symlink_status(sec);
    if (sec) continue;
    if (fs::is_directory(st)) {
      // The walk yields a folder before its contents, so the parent of each file exists by the
      // time the file is copied.
      fs::create_directories(dest, sec);
      if (sec) {
        r.error = "cannot create " + describe(dest, sec);
        return r;
      }
    } else if (fs::is_regular_file(st)) {
      // Whatever stands at dest (the user's own file, even a folder or a link) is left alone.
      if (fs::exists(fs::symlink_status(dest, sec))) continue;
      if (!copy_missing_file(entry.path(), dest, &r.error)) return r;
      ++r.copied;
    }
  }
  // A failed increment also leaves the iterator at the end, so only ec tells a broken walk from a
  // finished one.
  if (ec) {
    r.error = "cannot read " + describe(template_data, ec);
    return r;
  }
  r.ok = true;
  return r;
}

WorkingDirChoice choose_working_directory(const fs::path& exe_dir, const char* xdg_data_home,
                                          const char* home) {
  WorkingDirChoice c;
  std::error_code ec;
  auto tmpl = installed_template(exe_dir);
  if (!tmpl) {
    c.dir = fs::current_path(ec);
    return c;
  }
  c.installed = true;
  auto dir = user_folder(xdg_data_home, home);
  if (!dir) {
    c.ok = false;
    c.error = "Neither XDG_DATA_HOME nor HOME names an absolute folder for the per-user data.";
    return c;
  }
  FillResult filled = fill_user_folder(*tmpl, *dir);
  if (!filled.ok) {
    c.ok = false;
    c.error = filled.error;
    return c;
  }
  // Entered last, so that each earlier failure leaves the working directory as it was.
  fs::current_path(*dir, ec);
  if (ec) {
    c.ok = false;
    c.error = "cannot enter " + describe(*dir, ec);
    return c;
  }
  c.dir = *dir;
  return c;
}

}  // namespace lcs
