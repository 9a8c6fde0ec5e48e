/*
 * Reads a command line by the synopsis text of its command, so that the synopsis alone decides
 * which options and how many arguments are accepted. synopsis_parts cuts it into pieces, shape_of
 * sorts these into flags, valued options and an argument range, and parse_args checks the words
 * given against that. The two functions after it interpret single option values.
 */
#include "arguments.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "text/text_file.h"

namespace lcs::tool {

namespace {

// The synopsis in its parts: each `[...]` group, each word outside them.
std::vector<std::string_view> synopsis_parts(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ') {
      ++i;
      continue;
    }
    // A bracket group runs to its "]", so the space in "[-o FILE]" does not split it; a plain word
    // runs to the next space.
    size_t end = s[i] == '[' ? s.find(']', i) : s.find(' ', i);
    end = end == std::string_view::npos ? s.size() : end + (s[i] == '[' ? 1 : 0);
    parts.push_back(s.substr(i, end - i));
    i = end;
  }
  return parts;
}

struct Shape {
  std::vector<std::string> flags, valued;  // options without and with a value
  size_t least = 0, most = 0;              // arguments; most is SIZE_MAX for WORD...
};

// For "[--time SECONDS] [--all] FILE [OUT]" this gives --time as valued, --all as a flag, and 1 to
// 2 arguments.
Shape shape_of(std::string_view synopsis) {
  Shape sh;
  for (std::string_view p : synopsis_parts(synopsis)) {
    if (p.front() == '[') {
      std::string_view inner = p.substr(1, p.size() - 2);
      if (inner.front() == '-') {
        const size_t sp = inner.find(' ');
        if (sp == std::string_view::npos)
          sh.flags.emplace_back(inner);
        else
          sh.valued.emplace_back(inner.substr(0, sp));
      } else {
        ++sh.most;
      }
    } else if (p.size() > 3 && p.substr(p.size() - 3) == "...") {
      ++sh.least;
      // Another argument after WORD... would raise this past SIZE_MAX and wrap it to 0, so WORD...
      // has to come last among the arguments.
      sh.most = SIZE_MAX;
    } else {
      ++sh.least;
      ++sh.most;
    }
  }
  return sh;
}

std::string arguments(size_t n) { return std::to_string(n) + " argument" + (n == 1 ? "" : "s"); }

}  // namespace

bool parse_args(std::string_view cmd, std::string_view synopsis, const std::vector<std::string>& in,
                Args* a, std::ostream& err) {
  const Shape sh = shape_of(synopsis);
  auto usage = [&](const std::string& why) {
    err << "circuit-tool " << cmd << ": " << why << "\nRun \"circuit-tool " << cmd
        << " --help\" for its usage.\n";
    return false;
  };
  bool only_positional = false;
  for (size_t i = 0; i < in.size(); ++i) {
    const std::string& s = in[i];
    if (!only_positional && s == "--") {
      only_positional = true;
    } else if (!only_positional && s.size() > 1 && s[0] == '-') {
      if (std::find(sh.flags.begin(), sh.flags.end(), s) != sh.flags.end()) {
        a->options[s] = "";
      } else if (std::find(sh.valued.begin(), sh.valued.end(), s) != sh.valued.end()) {
        if (i + 1 == in.size()) return usage("option " + s + " needs a value");
        // The next word is taken whatever it looks like, even with a leading dash, and a repeated
        // option keeps its last value.
        a->options[s] = in[++i];
      } else {
        return usage("unknown option '" + escape_for_terminal(s) + "'");
      }
    } else {
      a->positional.push_back(s);
    }
  }
  const size_t got = a->positional.size();
  if (got < sh.least || got > sh.most) {
    const std::string expected = sh.least == sh.most ? arguments(sh.least)
                                 : sh.most == SIZE_MAX
                                     ? "at least " + arguments(sh.least)
                                     : std::to_string(sh.least) + " to " + arguments(sh.most);
    return usage("expected " + expected + ", got " + std::to_string(got));
  }
  return true;
}

std::string positional_synopsis(std::string_view synopsis) {
  std::string s;
  for (std::string_view p : synopsis_parts(synopsis)) {
    // Only option groups are dropped; an optional argument such as "[OUT]" stays.
    if (p.rfind("[-", 0) == 0) continue;
    if (!s.empty()) s += ' ';
    s += p;
  }
  return s;
}

bool order_option(std::string_view cmd, const Args& a, Order* order, std::ostream& err) {
  *order = Order::Number;
  auto it = a.options.find("--order");
  if (it == a.options.end() || it->second == "number") return true;
  if (it->second == "position") {
    *order = Order::Position;
    return true;
  }
  err << "circuit-tool " << cmd << ": --order is number or position, not "
      << quote_for_message(it->second) << '\n';
  return false;
}

std::optional<double> parse_seconds(const std::string& s) {
  // Allowing just digits and one point keeps signs, exponents, hexadecimal and "nan" away from
  // strtod; ".5" and "5." pass.
  if (s.empty() || s.size() > 20 || s.find_first_not_of("0123456789.") != std::string::npos ||
      std::count(s.begin(), s.end(), '.') > 1 || s == ".")
    return std::nullopt;
  const double v = std::strtod(s.c_str(), nullptr);
  // Refuses "0" and "0.0", which pass the character test. The upper limit is 366 days, so a leap
  // year fits.
  if (!(v > 0) || v > 366.0 * 24 * 3600) return std::nullopt;
  return v;
}

}  // namespace lcs::tool
