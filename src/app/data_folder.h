#pragma once
// Where the program finds its data folder.
//
// Built and started from a run folder, the program uses `data` under the working directory as it
// finds it. Installed, the data folder under <prefix>/share is a read-only template: each user
// gets a working directory of their own under the XDG data home, filled from the template on
// every start with the files it lacks, so first-run flags and the language choice are per user
// and no installed file is ever written. This is the one place where the program reads the
// environment (XDG_DATA_HOME and HOME), and only when it is installed.

#include <filesystem>
#include <optional>
#include <string>

namespace lcs {

// The name of the program's folders under <prefix>/share and under the XDG data home.
inline constexpr const char* kDataFolderName = "logic-circuit-simulator";

// The installed template <exe_dir>/../share/logic-circuit-simulator/data, when that folder
// exists; nullopt when the program is not installed (for instance started from a build tree).
std::optional<std::filesystem::path> installed_template(const std::filesystem::path& exe_dir);

// True when `path` lies inside `folder`, below it and not the folder itself. Both are compared
// as given: the caller resolves links first (canonical or weakly_canonical), so that no link and
// no ".." leads out unnoticed.
bool is_inside(const std::filesystem::path& path, const std::filesystem::path& folder);

// The per-user working directory: <XDG_DATA_HOME>/logic-circuit-simulator, or
// <HOME>/.local/share/logic-circuit-simulator when XDG_DATA_HOME is unset, empty or relative
// (a relative value is invalid and ignored). nullopt when neither gives an absolute path. The
// arguments are the variables' values, nullptr for unset ones.
std::optional<std::filesystem::path> user_folder(const char* xdg_data_home, const char* home);

struct FillResult {
  bool ok = false;
  int copied = 0;     // files copied because the user's folder lacked them
  std::string error;  // why it failed, naming the path at fault
};

// Makes <user_dir>/data a copy of the template as far as it lacks files: missing folders are
// made and missing files copied (each through a temporary file renamed into place, so an
// interrupted start never leaves a truncated file that later starts would keep), and existing
// files are never touched. Symbolic links and other special files in the template are skipped.
// When <user_dir>/data is the template itself (a per-user install with the prefix ~/.local),
// nothing is missing and nothing is copied.
FillResult fill_user_folder(const std::filesystem::path& template_data,
                            const std::filesystem::path& user_dir);

struct WorkingDirChoice {
  bool ok = true;
  bool installed = false;
  std::filesystem::path dir;  // the working directory chosen (unchanged when not installed)
  std::string error;
};

// The whole decision for start-up: when installed, fills the per-user folder and makes it the
// working directory; when not installed, leaves the working directory alone. On failure the
// working directory is unchanged and `error` says why.
WorkingDirChoice choose_working_directory(const std::filesystem::path& exe_dir,
                                          const char* xdg_data_home, const char* home);

}  // namespace lcs
