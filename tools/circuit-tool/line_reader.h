#pragma once

#include <cstddef>
#include <cstring>
#include <istream>
#include <string_view>
#include <vector>

namespace lcs::tool {

// Lines of a stream read in large blocks, each handed out where it lies. Of a line longer than
// `longest` bytes only its first `longest` are handed out and the rest is passed over, so memory
// stays bounded whatever comes. eval reads its input vectors with it.
class LineReader {
 public:
  LineReader(std::istream& in, size_t longest) : in_(in), longest_(longest) {}
  bool next(std::string_view* line) {
    while (true) {
      const char* from = buf_.data() + begin_;
      const void* nl = std::memchr(from, '\n', end_ - begin_);
      if (skipping_) {  // the rest of a line too long
        if (nl) {
          begin_ = static_cast<const char*>(nl) - buf_.data() + 1;
          skipping_ = false;
          continue;
        }
        begin_ = end_;
      } else if (nl) {
        const size_t len = static_cast<const char*>(nl) - from;
        *line = std::string_view(from, len);
        begin_ += len + 1;
        return true;
      } else if (end_ - begin_ >= longest_) {
        *line = std::string_view(from, longest_);
        begin_ += longest_;
        skipping_ = true;
        return true;
      } else if (eof_) {
        if (begin_ == end_) return false;
        *line = std::string_view(from, end_ - begin_);
        begin_ = end_;
        return true;
      }
      if (eof_) return false;
      std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
      if (buf_.size() - end_ < kBlock) buf_.resize(end_ + kBlock);
      const std::streamsize got = in_.rdbuf()->sgetn(buf_.data() + end_, kBlock);
      if (got <= 0)
        eof_ = true;
      else
        end_ += static_cast<size_t>(got);
    }
  }
  // The next len bytes where they lie, read in first if need be (nullptr where fewer are left),
  // for a caller that knows how long the next line should be and so can do without the search
  // for its end; skip(len) then passes them.
  const char* peek(size_t len) {
    if (skipping_) return nullptr;
    if (end_ - begin_ < len && !eof_) {
      std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
      if (buf_.size() < len + kBlock) buf_.resize(len + kBlock);
      while (end_ < len && !eof_) {
        const std::streamsize got = in_.rdbuf()->sgetn(buf_.data() + end_, buf_.size() - end_);
        if (got <= 0)
          eof_ = true;
        else
          end_ += static_cast<size_t>(got);
      }
    }
    return end_ - begin_ >= len ? buf_.data() + begin_ : nullptr;
  }
  void skip(size_t len) { begin_ += len; }

 private:
  static constexpr size_t kBlock = 1 << 16;
  std::istream& in_;
  size_t longest_;
  std::vector<char> buf_ = std::vector<char>(kBlock);
  size_t begin_ = 0, end_ = 0;
  bool eof_ = false, skipping_ = false;
};

}  // namespace lcs::tool
