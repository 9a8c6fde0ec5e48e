#include "files/circuit_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "files/circuit_limits.h"
#include "text/text_file.h"

namespace lcs {

namespace {

// Marker rows in file order; marker i enters reader state i + 1. Each gate kind's section opens
// with the kind's own marker, in kind order.
constexpr int kStateLines = 2;
constexpr int kStateFirstGate = 3;  // the first kind's section; the next kind's is 4, ...
constexpr int kStateLamps = kStateFirstGate + kGateKinds;
constexpr int kStateLineButtons = kStateLamps + 1;
constexpr int kStateCount = kStateLineButtons + 1;

constexpr std::array<const char*, kStateCount + 1> make_markers() {
  std::array<const char*, kStateCount + 1> m{};
  m[0] = "<begin>";
  m[kStateLines - 1] = "<*Line_code*>";
  for (int i = 0; i < kGateKinds; ++i) m[kStateFirstGate - 1 + i] = kGateTraits[i].file_marker;
  m[kStateLamps - 1] = "<*butH_code*>";
  m[kStateLineButtons - 1] = "<*lineB_code*>";
  m[kStateCount - 1] = "<*line_N*>";
  m[kStateCount] = "<end>";
  return m;
}
constexpr std::array<const char*, kStateCount + 1> kMarkers = make_markers();

// Reader states 0 .. kStateCount. State s expects kMarkers[s]; states from 1 on were entered by
// kMarkers[s - 1].
std::string section_name(int state) {
  if (state >= kStateFirstGate && state < kStateLamps)
    return std::string("the ") + kGateTraits[state - kStateFirstGate].name + " gate section";
  static const char* const names[] = {
      "before \"<begin>\"",      "between \"<begin>\" and \"<*Line_code*>\"",
      "the lines section",       "the lamp section",
      "the line button section", "the line count section"};
  return names[state < kStateFirstGate ? state : state - kGateKinds];
}

// Coordinates far beyond any screen are refused: they could only come from a damaged file, and
// the geometry (centres, distances, item rectangles) must never overflow.
bool coordinate_ok(int v) { return v >= -kCoordinateLimit && v <= kCoordinateLimit; }

// The fields of a record row, held in place: a record has a handful, and a list of its own per
// row was a large part of reading a big file.
struct Fields {
  static constexpr size_t kMax = 8;
  std::array<std::string_view, kMax> field;
  size_t count = 0;
  size_t size() const { return count; }
  std::string_view operator[](size_t i) const { return field[i]; }
};

// The fields of a row; past max_fields (at most Fields::kMax) the rest of the row is left in the
// last one, so a row of a million commas costs no more than its own text.
Fields split_fields(std::string_view row, size_t max_fields) {
  Fields out;
  size_t start = 0;
  while (true) {
    size_t comma = out.count + 1 < max_fields ? row.find(',', start) : std::string_view::npos;
    if (comma == std::string_view::npos) {
      out.field[out.count++] = row.substr(start);
      return out;
    }
    out.field[out.count++] = row.substr(start, comma - start);
    start = comma + 1;
  }
}

std::string shown(std::string_view s) { return quote_for_message(s); }

// The field at *pos in the common case, one to nine digits with or without a minus, within the
// coordinate limit and ending at a comma or the row's end: its value, with *pos moved past the
// comma. Anything else moves nothing and is left to parse_int and the messages of the caller.
std::optional<int> short_number(std::string_view row, size_t* pos) {
  size_t p = *pos;
  const bool negative = p < row.size() && row[p] == '-';
  if (negative) ++p;
  const size_t digits = p;
  int v = 0;
  while (p < row.size() && p - digits < 9 && row[p] >= '0' && row[p] <= '9')
    v = v * 10 + (row[p++] - '0');
  if (p == digits || (p < row.size() && row[p] != ',')) return std::nullopt;
  if (!coordinate_ok(negative ? -v : v)) return std::nullopt;
  *pos = p + 1;
  return negative ? -v : v;
}

// The rows of a text, one at a time, cut at LF, CR LF and lone CR like split_lines, without
// holding them all: a file of nothing but line breaks costs no more than any other.
class RowCursor {
 public:
  explicit RowCursor(std::string_view text) : text_(text) {}
  // The next row, or false after the last piece (the one after the final line break included).
  bool next(std::string_view* row) {
    if (done_) return false;
    // By hand: find_first_of tests each character against the set with a call of its own.
    size_t cut = pos_;
    while (cut < text_.size() && text_[cut] != '\n' && text_[cut] != '\r') ++cut;
    if (cut == text_.size()) {
      *row = text_.substr(pos_);
      done_ = true;
      return true;
    }
    *row = text_.substr(pos_, cut - pos_);
    pos_ = cut + 1;
    if (text_[cut] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    return true;
  }
  // True when the row just returned was the last piece.
  bool at_end() const { return done_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  bool done_ = false;
};

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  CircuitFileReadResult run() {
    int state = 0;
    RowCursor cursor(text_);
    std::string_view view;
    for (size_t i = 0; !stop_ && cursor.next(&view); ++i) {
      const std::string_view row = view;
      row_ = static_cast<int>(i) + 1;
      rows_seen_ = i + 1;
      last_piece_empty_ = row.empty() && cursor.at_end();
      // Every marker starts with '<'; most rows are records and need no comparison.
      const bool marker_like = !row.empty() && row[0] == '<';
      for (size_t k = 0; marker_like && k < kMarkers.size(); ++k)
        if (row == kMarkers[k] && first_marker_row_[k] == 0) first_marker_row_[k] = row_;
      if (row == kMarkers[0]) result_.has_begin = true;
      if (row == kMarkers[state]) {
        if (state == kStateCount) {
          result_.has_end = true;
          break;  // rows after "<end>" are never looked at
        }
        ++state;
        continue;
      }
      if (state > 0 && row == kMarkers[state - 1]) continue;  // a repeated marker
      if (state >= kStateLines && misplaced_marker(state, row)) continue;
      // The empty piece after a final line break is the end of the file, not a row of its own.
      if (row.empty() && cursor.at_end() && i > 0) break;
      handle(state, row);
    }
    if (stop_) {
      // Over a limit: what was read says nothing more about the rest.
    } else if (!result_.has_end) {
      if (state == 0) {
        problem(0, "no row is exactly \"<begin>\"; this is not a circuit file");
      } else if (state < kStateCount) {
        // Save writes every section; a file that stops before one was cut off.
        problem(last_row(), std::string("the file ends ") +
                                (state == 1 ? "right after \"<begin>\"" : "in ") +
                                (state == 1 ? "" : section_name(state)) + ", before the marker " +
                                shown(kMarkers[state]));
      } else if (!count_seen_) {
        problem(last_row(), "the file ends in the line count section, before its row");
      } else if (m().line_N != 0) {
        // Only a line count of "not" ends the file; any other is followed by "<end>".
        problem(last_row(), "the file ends after the line count " + std::to_string(m().line_N) +
                                ", before the row \"<end>\"");
      }
    }
    if (state == kStateCount && !stop_) finish();
    sort_problems();
    result_.ok = result_.problems.empty();
    if (result_.ok) {
      std::string err;
      if (!check_invariants(m(), &err)) {
        // Every rule of the model is checked row by row above; this is a last guard.
        problem(0, "the circuit breaks a rule of the model: " + err);
        result_.ok = false;
      }
    }
    if (!result_.ok) result_.model = CircuitModel{};
    return std::move(result_);
  }

 private:
  CircuitModel& m() { return result_.model; }

  void problem(int row, std::string message) {
    if (result_.problems.size() > kMaxFileProblems) return;
    if (result_.problems.size() == kMaxFileProblems) {
      result_.problems.push_back({0, "further problems are not listed"});
      return;
    }
    result_.problems.push_back({row, std::move(message)});
  }

  // A marker row of another section than the one expected: a marker is missing or the sections
  // stand out of order. Reading on would take the following rows for the wrong section.
  bool misplaced_marker(int state, std::string_view row) {
    if (row.empty() || row[0] != '<') return false;
    for (size_t k = 1; k < kMarkers.size(); ++k) {
      if (row != kMarkers[k] || static_cast<int>(k) == state) continue;
      problem(row_, "the marker " + shown(row) + " stands where " + shown(kMarkers[state]) +
                        " is expected");
      return true;
    }
    return false;
  }

  void handle(int state, std::string_view row) {
    if (state < kStateLines) return;  // ignored
    if (state == kStateLines) return line_row(row);
    if (state < kStateLamps) return gate_row(kAllGateKinds[state - kStateFirstGate], row);
    if (state == kStateLamps) return lamp_row(row);
    if (state == kStateLineButtons) return line_button_row(row);
    return count_row(row);
  }

  // Splits a record row and checks that it has at least `needed` fields; empty rows are refused.
  std::optional<Fields> record_fields(std::string_view row, size_t needed, const char* what) {
    if (row.empty()) {
      problem(row_, std::string("empty row in ") + what + "; expected a record or \"not\"");
      return std::nullopt;
    }
    // One field more than needed holds the ignored rest.
    static_assert(6 + 1 <= Fields::kMax, "the longest record and its ignored rest");
    const Fields f = split_fields(row, needed + 1);
    if (f.size() < needed) {
      problem(row_, "expected " + std::to_string(needed) + " fields, found " +
                        std::to_string(f.size()) + " in " + shown(row));
      return std::nullopt;
    }
    return f;
  }

  std::optional<int> integer_field(const Fields& f, size_t index, const char* name) {
    auto v = parse_int(f[index]);
    if (!v)
      problem(row_, "field " + std::to_string(index + 1) + " (" + name +
                        ") is not a whole number: " + shown(f[index]));
    return v;
  }

  // A coordinate field: a whole number within kCoordinateLimit.
  std::optional<int> coordinate_field(const Fields& f, size_t index, const char* name) {
    auto v = integer_field(f, index, name);
    if (v && !coordinate_ok(*v)) {
      problem(row_, "field " + std::to_string(index + 1) + " (" + name + ") is " +
                        std::string(f[index]) + ", beyond the canvas limit of " +
                        std::to_string(kCoordinateLimit));
      return std::nullopt;
    }
    return v;
  }

  // A line number field must name a line row of this file (or be 0).
  bool line_number_ok(int k, const char* name) {
    if (k >= 0 && static_cast<size_t>(k) <= m().line.size()) return true;
    problem(row_, std::string(name) + " " + std::to_string(k) + " names no line; the file has " +
                      std::to_string(m().line.size()) + " line rows");
    return false;
  }

  void line_row(std::string_view row) {
    if (row == "not") return;
    if (!within(m().line.size() + 1, kMaxLines, "lines")) return;
    Line l;
    if (!row.empty()) {
      const size_t fields = static_cast<size_t>(std::count(row.begin(), row.end(), ',')) + 1;
      if (!within(segments_ + fields / 4, kMaxSegments, "segments")) return;
      l.reserve(fields);
      // Field by field, without a string per field: a long row costs its integers only.
      size_t start = 0;
      for (size_t k = 0; k < fields; ++k) {
        if (std::optional<int> quick = short_number(row, &start)) {
          l.push_back(*quick);
          continue;
        }
        const size_t comma = std::min(row.find(',', start), row.size());
        const std::string_view field = row.substr(start, comma - start);
        start = comma + 1;
        auto v = parse_int(field);
        if (!v) {
          problem(row_, "field " + std::to_string(k + 1) + " of line " +
                            std::to_string(m().line.size() + 1) +
                            " is not a whole number: " + shown(field));
          break;
        }
        if (!coordinate_ok(*v)) {
          problem(row_, "field " + std::to_string(k + 1) + " of line " +
                            std::to_string(m().line.size() + 1) + " is " + std::string(field) +
                            ", beyond the canvas limit of " + std::to_string(kCoordinateLimit));
          break;
        }
        l.push_back(*v);
      }
    }
    segments_ += l.size() / 4;
    m().line.push_back(std::move(l));
    m().line_z.push_back(0);
  }

  void gate_row(GateKind kind, std::string_view row) {
    if (row == "not") return;
    if (!within(++gates_, kMaxGates, "gates")) return;
    GateList& list = m().gates(kind);
    const int n = static_cast<int>(list.size());
    m().counter(kind) = n;
    list.push_back(GateRecord{});
    auto f = record_fields(row, 6, "a gate section");
    if (!f) return;
    auto in1 = integer_field(*f, 1, "in1");
    auto in2 = integer_field(*f, 2, "in2");
    auto out = integer_field(*f, 3, "out");
    auto x = coordinate_field(*f, 4, "x");
    auto y = coordinate_field(*f, 5, "y");
    if (!in1 || !in2 || !out || !x || !y) return;
    GateRecord& g = list.back();
    g.x = *x;
    g.y = *y;
    if ((*f)[0] == "None") return;  // a tombstone: no button, nothing connected
    // Every field is checked, so that each bad one is reported.
    const bool in1_ok = line_number_ok(*in1, "in1");
    const bool in2_ok = line_number_ok(*in2, "in2");
    const bool out_ok = line_number_ok(*out, "out");
    bool ok = in1_ok && in2_ok && out_ok;
    if (!has_second_input(kind) && *in2 != 0) {
      problem(row_, std::string("a ") + gate_kind_name(kind) + " gate has one input, but in2 is " +
                        std::to_string(*in2));
      ok = false;
    }
    if (*out != 0) {
      auto [it, fresh] = output_rows_.emplace(*out, row_);
      if (!fresh) {
        problem(row_, "line " + std::to_string(*out) +
                          " is already the output of the gate in row " +
                          std::to_string(it->second));
        ok = false;
      }
    }
    if (!ok) return;
    g.button = kPendingButton;
    g.in1 = *in1;
    g.in2 = *in2;
    g.out = *out;
  }

  void lamp_row(std::string_view row) {
    if (row == "not") return;
    if (!within(m().butH.size() + 1, kMaxLamps, "lamps")) return;
    const int n = static_cast<int>(m().butH.size());
    m().Rh = n;
    m().butH.push_back(LampRecord{});
    auto f = record_fields(row, 4, "the lamp section");
    if (!f) return;
    auto line = integer_field(*f, 1, "line");
    auto x = coordinate_field(*f, 2, "x");
    auto y = coordinate_field(*f, 3, "y");
    if (!line || !x || !y) return;
    LampRecord& l = m().butH.back();
    l.x = *x;
    l.y = *y;
    if ((*f)[0] == "None") return;
    if (!line_number_ok(*line, "line")) return;
    l.button = kPendingButton;
    l.line = *line;
  }

  void line_button_row(std::string_view row) {
    if (row == "not") {
      if (m().line.empty()) return;  // the section of a circuit without lines
      add_line_button(LineButtonRecord{});
      return;
    }
    auto f = record_fields(row, 4, "the line button section");
    if (!f) {
      add_line_button(LineButtonRecord{});
      return;
    }
    auto label = integer_field(*f, 1, "label");
    auto y = coordinate_field(*f, 3, "y");
    const int position = static_cast<int>(m().line_B.size()) + 1;
    if (label && *label != position)
      problem(row_, "the line button of line " + std::to_string(position) + " is labelled " +
                        std::to_string(*label));
    LineButtonRecord b;
    if (label && y && *label == position) b = {kPendingButton, *label, 85, *y};
    add_line_button(b);
  }

  void add_line_button(const LineButtonRecord& b) {
    if (m().line_B.size() >= m().line.size()) {
      problem(row_,
              "more line button rows than line rows (" + std::to_string(m().line.size()) + ")");
      return;
    }
    if (!b.empty()) input_rows_.emplace(b.label, row_);
    m().line_B.push_back(b);
  }

  void count_row(std::string_view row) {
    if (row.empty()) return;
    count_seen_ = true;
    if (row == "not") return;
    auto v = parse_int(row);
    if (!v) {
      problem(row_, "the line count is not a whole number: " + shown(row));
      return;
    }
    m().line_N = *v;
    count_row_ = row_;
  }

  // Checks that need the whole file: the line button section against the lines section, the line
  // count, and lines that are both an input line and a gate output.
  void finish() {
    const size_t lines = m().line.size();
    if (m().line_B.size() < lines)
      problem(section_end_row(kStateLineButtons),
              "the line button section has " + std::to_string(m().line_B.size()) + " rows for " +
                  std::to_string(lines) + " line rows");
    if (static_cast<size_t>(m().line_N) != lines || m().line_N < 0)
      problem(count_row_ ? count_row_ : section_end_row(kStateCount),
              "the line count is " + std::to_string(m().line_N) + " but the file has " +
                  std::to_string(lines) + " line rows");
    for (const auto& [line, gate_row] : output_rows_) {
      auto it = input_rows_.find(line);
      if (it != input_rows_.end())
        problem(it->second, "line " + std::to_string(line) +
                                " has a line button, so it starts at the input rail, but it is "
                                "also the output of the gate in row " +
                                std::to_string(gate_row));
    }
  }

  // Row order, problems of the file as a whole last.
  void sort_problems() {
    auto key = [](const FileProblem& p) { return p.row == 0 ? 1 << 30 : p.row; };
    std::stable_sort(result_.problems.begin(), result_.problems.end(),
                     [&](const FileProblem& a, const FileProblem& b) { return key(a) < key(b); });
  }

  // The last row of the file, not counting the empty piece after a final line break.
  int last_row() const {
    size_t n = rows_seen_;
    if (n > 1 && last_piece_empty_) --n;
    return static_cast<int>(n);
  }

  // The row of the marker that ends the section read in `state` (the next marker), or the
  // last row when the file has none.
  int section_end_row(int state) const {
    return first_marker_row_[state] ? first_marker_row_[state] : last_row();
  }

  // Refuses a file beyond one of the reader's limits at its first row past it, and stops.
  bool within(std::size_t count, std::size_t limit, const char* what) {
    if (count <= limit) return true;
    problem(row_, std::string("more than ") + std::to_string(limit) + " " + what +
                      ", the limit of circuit files");
    stop_ = true;
    return false;
  }

  std::string_view text_;
  size_t rows_seen_ = 0;
  bool last_piece_empty_ = false;
  bool stop_ = false;
  std::array<int, kMarkers.size()> first_marker_row_{};
  std::size_t gates_ = 0, segments_ = 0;
  CircuitFileReadResult result_;
  int row_ = 0;
  int count_row_ = 0;
  bool count_seen_ = false;         // the line count section has a row ("not" or a number)
  std::map<int, int> output_rows_;  // line -> row of the gate whose output it is
  std::map<int, int> input_rows_;   // line -> row of its line button
};

}  // namespace

CircuitFileReadResult parse_circuit_file(const std::string& text) {
  if (text.size() > kMaxCircuitFileBytes) {
    CircuitFileReadResult r;
    r.problems.push_back({0, "the file has " + std::to_string(text.size()) +
                                 " bytes, more than the limit of " +
                                 std::to_string(kMaxCircuitFileBytes) + " for circuit files"});
    return r;
  }
  if (!is_valid_utf8(text)) {
    // Line breaks are ASCII and never part of a multi-byte sequence, so the rows are valid
    // exactly when the whole text is; checking them one by one gives the row at fault.
    CircuitFileReadResult r;
    RowCursor cursor(text);
    std::string_view row;
    for (int i = 1; cursor.next(&row); ++i) {
      if (row == kMarkers[0]) r.has_begin = true;
      if (!is_valid_utf8(row) && r.problems.size() < kMaxFileProblems)
        r.problems.push_back({i, "the row is not valid UTF-8 text: " + quote_for_message(row)});
    }
    return r;
  }
  return Reader(text).run();
}

namespace {

std::size_t decimal_chars(int v) {
  unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
  std::size_t n = v < 0 ? 2 : 1;
  while (u >= 10) {
    u /= 10;
    ++n;
  }
  return n;
}

// Gathers the text into pieces of about kPiece bytes for the sink. After the sink refused one,
// everything else is dropped.
class PieceWriter {
 public:
  static constexpr std::size_t kPiece = std::size_t{64} << 10;

  explicit PieceWriter(const TextSink& sink) : sink_(sink) { buf_.reserve(kPiece + 64); }

  bool ok() const { return ok_; }

  void add(std::string_view s) {
    if (buf_.size() + s.size() > kPiece) flush();
    if (s.size() > kPiece) {
      // A piece of its own (a button identifier of any length).
      if (ok_) ok_ = sink_(s);
      return;
    }
    buf_ += s;
  }
  void add(char c) {
    if (buf_.size() >= kPiece) flush();
    buf_ += c;
  }
  void add_decimal(int v) {
    if (buf_.size() + 16 > kPiece) flush();
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    buf_.append(digits, end);
  }
  bool flush() {
    if (ok_ && !buf_.empty()) ok_ = sink_(buf_);
    buf_.clear();
    return ok_;
  }

 private:
  const TextSink& sink_;
  std::string buf_;
  bool ok_ = true;
};

}  // namespace

bool write_circuit_file(const CircuitModel& m,
                        const std::function<std::string(ButtonHandle)>& button_id,
                        const std::string& row_break, const TextSink& sink) {
  return write_circuit_file(
      m, m.line.size(), [&m](size_t k) -> const Line& { return m.line[k]; }, button_id, row_break,
      sink);
}

bool write_circuit_file(const CircuitModel& m, size_t line_count, const LineSource& line,
                        const std::function<std::string(ButtonHandle)>& button_id,
                        const std::string& row_break, const TextSink& sink) {
  PieceWriter out(sink);
  auto row = [&](std::string_view r) {
    out.add(r);
    out.add(row_break);
  };
  auto ints = [&](std::initializer_list<int> v) {
    for (int k : v) {
      out.add(',');
      out.add_decimal(k);
    }
    out.add(row_break);
  };
  auto id = [&](ButtonHandle h) {
    if (h == kNoButton)
      out.add("None");
    else
      out.add(button_id(h));
  };

  row(kMarkers[0]);
  row(kMarkers[1]);
  if (line_count == 0) row("not");
  for (size_t k = 0; k < line_count; ++k) {
    if (!out.ok()) return false;
    const Line& l = line(k);
    for (size_t i = 0; i < l.size(); ++i) {
      if (i) out.add(',');
      out.add_decimal(l[i]);
    }
    out.add(row_break);
  }
  for (GateKind k : kAllGateKinds) {
    row(traits(k).file_marker);
    const GateList& list = m.gates(k);
    if (list.empty()) row("not");
    for (const GateRecord& g : list) {
      if (!out.ok()) return false;
      id(g.button);
      ints({g.in1, g.in2, g.out, g.x, g.y});
    }
  }
  row(kMarkers[kStateLamps - 1]);
  if (m.butH.empty()) row("not");
  for (const LampRecord& l : m.butH) {
    if (!out.ok()) return false;
    id(l.button);
    ints({l.line, l.x, l.y});
  }
  row(kMarkers[kStateLineButtons - 1]);
  if (m.line_B.empty()) row("not");
  for (const LineButtonRecord& b : m.line_B) {
    if (!out.ok()) return false;
    if (b.empty()) {
      row("not");
    } else {
      out.add(button_id(b.button));
      ints({b.label, b.x, b.y});
    }
  }
  row(kMarkers[kStateCount - 1]);
  // During a branch line_N names the line being extended; the count is the highest number issued.
  const int count = m.line_N2 != 0 ? m.line_N2 : m.line_N;
  if (count == 0) {
    row("not");
  } else {
    out.add_decimal(count);
    out.add(row_break);
    out.add(kMarkers[kStateCount]);
  }
  return out.flush();
}

std::string write_circuit_file(const CircuitModel& m,
                               const std::function<std::string(ButtonHandle)>& button_id,
                               const std::string& row_break) {
  // Sized once: the lines exactly, every other row at its longest. A file at the limits is tens of
  // megabytes, and a text that doubles as it grows holds twice that at the end.
  std::size_t size = 256 + 16 * row_break.size();
  for (const Line& l : m.line) {
    size += l.size() + row_break.size();
    for (int v : l) size += decimal_chars(v);
  }
  std::size_t records = m.butH.size() + m.line_B.size();
  for (GateKind k : kAllGateKinds) records += m.gates(k).size();
  size += records * (6 * 12 + 32 + row_break.size());
  std::string out;
  out.reserve(size);
  write_circuit_file(m, button_id, row_break, [&out](std::string_view piece) {
    out += piece;
    return true;
  });
  return out;
}

std::string row_of_text(const std::string& text, int row) {
  RowCursor cursor(text);
  std::string_view r;
  for (int i = 1; cursor.next(&r); ++i)
    if (i == row) return std::string(r);
  return std::string();
}

std::string format_file_problems(const std::string& file,
                                 const std::vector<FileProblem>& problems) {
  std::string out;
  for (const FileProblem& p : problems) {
    out += file;
    // Appended piece by piece: g++ 12 at -O3 warns (-Wrestrict) about a literal + std::string&&.
    if (p.row > 0) out.append(":").append(std::to_string(p.row));
    out.append(": ").append(p.message).append("\n");
  }
  return out;
}

}  // namespace lcs
