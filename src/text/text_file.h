#pragma once
// Whole-file text reading and writing, and the one line-splitting rule that the language files,
// the language list, the first-run flags and circuit files share.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lcs {

// Cuts text at LF, CR LF and lone CR. A final line break yields one more, empty, piece; an empty
// text yields one empty piece. Nothing else is removed: a byte-order mark stays in piece 0.
std::vector<std::string> split_lines(const std::string& text);

// Files the program reads as text are small; none of its own may be larger than this.
inline constexpr std::size_t kMaxTextFileBytes = 64u * 1024u * 1024u;

struct FileReadResult {
  enum class Status { Ok, Missing, NotRegular, TooLarge, Unreadable };
  Status status = Status::Unreadable;
  std::string content;  // the whole file when ok()
  std::string error;    // why not, naming the path ("work.txt: not a regular file")
  std::string reason;   // the same without the path ("not a regular file")
  bool ok() const { return status == Status::Ok; }
};

// Reads a regular file whole, and nothing else: a folder, FIFO, device or socket is refused
// before a byte is read (so /dev/zero or a FIFO never blocks or fills memory), and so is a file
// larger than max_bytes, before it is read. Memory is the file's size. Links are followed.
FileReadResult read_regular_file(const std::filesystem::path& p,
                                 std::size_t max_bytes = kMaxTextFileBytes);

// read_regular_file's content, or nullopt when it failed for any reason.
std::optional<std::string> read_whole_file(const std::filesystem::path& p);

// True when p names an existing regular file.
bool is_existing_file(const std::filesystem::path& p);

struct FileWriteResult {
  enum class Status { Ok, ReadOnly, LinkLoop, DanglingLink, Failed };
  Status status = Status::Failed;
  std::filesystem::path target;  // the file written, or that would have been (links resolved)
  std::string error;             // why not, naming the path
  bool ok() const { return status == Status::Ok; }
};

// Replaces the file p with content so that, whatever happens (a full disk, a kill at any
// moment), p holds either its old text or the new one, under every one of its names:
//  - a chain of symbolic links is followed to the file it ends at, which is written; the links
//    stay. A loop or a link to nothing is refused;
//  - a file that nobody may write (no write bit at all, even for root) or that this process may
//    not write is refused and left alone;
//  - the new text goes to an unnamed temporary file in the target's folder, gets the old file's
//    owner, group and mode, reaches the disk, and only then takes the target's name, so a kill
//    leaves no temporary behind (where the file system cannot make unnamed files, a named
//    temporary is used, and those of dead saves, for any file of the folder, are removed by the
//    next save into the folder);
//  - a file with several names (hard links), or whose owner cannot be kept, is written in place,
//    after a backup copy beside it (.NAME.backup-INODE-HASH) has reached the disk; the backup is
//    removed once the new text is on disk. A save cut off in between leaves it, and the next
//    save (or finish_interrupted_save) finishes that save first.
// On failure p is unchanged and nothing new is left in its folder.
FileWriteResult write_file_safely(const std::filesystem::path& p, const std::string& content);

// Takes the next piece of a text being written; false when it could not (the writing then stops).
using TextSink = std::function<bool(std::string_view)>;
// Gives a text to a sink piece by piece, in order; false when the sink refused a piece. Called
// again, it gives the same text: a file written in place is hashed before it is written.
using TextSource = std::function<bool(const TextSink&)>;

// write_file_safely for a text that is never held whole: its pieces go to the file as they come,
// so a large text costs a piece's memory, not its own. An exception from the source fails the
// write like a full disk, its what() as the error, and p is unchanged.
FileWriteResult write_file_safely(const std::filesystem::path& p, const TextSource& text);

// Finishes a save of p that was cut off while p was written in place (a kill, a power cut): where
// such a save left its backup, p gets its old text back, unless the new text had already gone in
// whole; the backup is then removed. Backups of live saves, of other users, and of a file that
// has been replaced since are left alone. False, with *err, when the old text cannot be put back
// (the backup then stays, and *err names it).
bool finish_interrupted_save(const std::filesystem::path& p, std::string* err);

// Removes the named temporaries that saves into `dir` left when they were killed (ours only, and
// only those whose lock is free).
void remove_stale_temporaries(const std::filesystem::path& dir);

// write_file_safely, reporting only success and, on failure, the reason in *err.
bool write_file_atomically(const std::filesystem::path& p, const std::string& content,
                           std::string* err);
bool write_file_atomically(const std::filesystem::path& p, const TextSource& text,
                           std::string* err);

// s for a message: in double quotes, at most max_chars characters (then "..."), with control
// characters, quotes, backslashes and bytes that are not UTF-8 escaped (\0, \x1b, \", \\,
// \u009b), so text echoed from a damaged file can never reach a terminal or a box as anything
// but visible characters.
std::string quote_for_message(std::string_view s, std::size_t max_chars = 40);

// s with the same escapes but as it stands, for text that is itself a message (a reader's problem
// that already quotes the row it names): no quotes around it and no limit on its length, quotes
// and backslashes kept, and every escaped byte, a C1 control's two included, as \xHH (\0 for
// NUL).
std::string escape_for_terminal(std::string_view s);

// A language name as language.txt and the language list hold it: a plain file name inside
// data/language (not empty, not "." or "..", no "/", "\\", NUL or line break).
bool is_plain_language_name(std::string_view name);

// True when text is valid UTF-8.
bool is_valid_utf8(std::string_view text);

// A decimal whole number with an optional leading "-", nothing else (no blanks).
std::optional<int> parse_int(std::string_view s);

// The first-run flags file: at least two pieces, each a whole number.
struct FirstRunFlags {
  std::vector<int> values;  // entry 0 the language flag, entry 1 the terms flag
};
// Parses start.txt. Returns nullopt and fills *err when there are fewer than two pieces or a piece
// is not a whole number.
std::optional<FirstRunFlags> parse_flags(const std::string& text, std::string* err);
// The language flag, a line break, the terms flag, no final line break.
std::string format_flags(const std::vector<int>& values);

}  // namespace lcs
