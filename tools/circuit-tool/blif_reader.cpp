// BLIF, the Berkeley Logic Interchange Format of SIS, ABC and yosys, combinational part: one
// .model with .inputs, .outputs, .names covers and .end. A cover lists cubes, one per row: a
// character per input (1 the input, 0 its complement, - either) and the output value; the
// function is the OR of the cubes when that value is 1 (the on-set) and its complement when it is
// 0 (the off-set). A .names without rows is the constant 0, one without inputs whose row is "1"
// the constant 1. A row ending in "\" goes on in the next; "#" starts a comment.

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_set>

#include "netlist_formats.h"

namespace lcs::tool {

namespace {

// Reads one BLIF text in a single pass: next delivers logical rows, read acts on the commands,
// cover_row collects the cubes of the open .names, and close_cover turns them into gates once the
// next command or the end of the text shows that the cover is complete. It keeps references to the
// text and options, and its words are views into the text, so both must outlive it.
class BlifReader {
 public:
  BlifReader(const std::string& text, const NetlistReadOptions& options, BenchNetlist* out,
             std::vector<FileProblem>* problems)
      : text_(text), options_(options), out_(out), problems_(problems) {}

  bool read() {
    *out_ = BenchNetlist{};
    before_ = problems_->size();
    enum class State { BeforeModel, InModel, Ended } state = State::BeforeModel;
    std::vector<std::string> latch_inputs, latch_outputs;
    std::vector<int> latch_rows;
    std::vector<std::string_view> t;
    int row = 0;
    // Blank and comment rows arrive as an empty word list and are skipped, which is what makes
    // t[0] and k[0] valid below.
    while (problems_->size() - before_ < kMaxFileProblems && next(&t, &row)) {
      if (t.empty()) continue;
      const std::string_view k = t[0];
      if (k[0] != '.') {
        if (!cover_.open) {
          problem(row,
                  "expected a .names, .inputs, .outputs or .end command; cover rows follow "
                  "a .names");
          continue;
        }
        cover_row(t, row);
        continue;
      }
      // Any command ends the cover before it, so its gates are made before cover_ is reused for a
      // new .names.
      close_cover();
      if (k == ".model") {
        if (state != State::BeforeModel) {
          problem(row,
                  "a second .model: one model is read (hierarchical BLIF with .subckt is "
                  "not)");
          // Stops instead of going on, since the rows that follow would belong to another model
          // and would be mixed into this one.
          break;
        }
        state = State::InModel;
        continue;
      }
      if (state == State::Ended) {
        problem(row, "'" + std::string(k) + "' after .end");
        continue;
      }
      state = State::InModel;  // .model may be left out
      if (k == ".inputs" || k == ".outputs") {
        for (size_t i = 1; i < t.size(); ++i) {
          if (k == ".inputs") {
            out_->inputs.push_back(out_->net(t[i]));
            input_rows_.push_back(row);
          } else {
            out_->outputs.push_back(out_->net(t[i]));
            output_rows_.push_back(row);
          }
        }
      } else if (k == ".names") {
        if (t.size() < 2) {
          problem(row, ".names needs at least its output");
          continue;
        }
        cover_ = Cover{};
        cover_.open = true;
        cover_.row = row;
        // The last word is the output and the ones between are inputs: ".names a b f" gives inputs
        // a, b and output f. ".names f" has no inputs and describes a constant.
        for (size_t i = 1; i + 1 < t.size(); ++i) cover_.ins.emplace_back(t[i]);
        cover_.out = std::string(t.back());
      } else if (k == ".latch") {
        if (t.size() < 3 || t.size() > 6) {
          problem(row,
                  ".latch needs its input and output (and perhaps type, control, initial "
                  "value)");
          continue;
        }
        if (!options_.cut_latches) {
          problem(row,
                  "a latch: only combinational circuits are read (--cut-latches reads the "
                  "combinational core: each latch an input and an output)");
          continue;
        }
        // Only the two signals are kept; type, control and initial value are dropped. They wait in
        // these lists until the whole text is read, so that they come after the declared inputs
        // and outputs.
        latch_inputs.emplace_back(t[1]);
        latch_outputs.emplace_back(t[2]);
        latch_rows.push_back(row);
      } else if (k == ".end") {
        state = State::Ended;
      } else {
        problem(row, "'" + std::string(k) +
                         "' is not read: only .model, .inputs, .outputs, .names, .latch (with "
                         "--cut-latches) and .end are (no .subckt, .gate or .exdc)");
      }
    }
    // The last cover has no command after it when .end is left out.
    close_cover();
    if (problems_->size() - before_ >= kMaxFileProblems && pos_ < text_.size()) {
      problems_->resize(before_ + kMaxFileProblems);
      problems_->push_back({0, "further problems are not listed"});
      return false;
    }
    // add drops gates past the limit without stopping the reader, so the limit is reported here.
    // It replaces the other problems, which say little about a netlist that was not fully built.
    if (too_many_) {
      problems_->resize(before_);
      problems_->push_back({too_many_row_, too_many_gates_message()});
      return false;
    }
    // Names are checked only if every row was accepted; a refused row could otherwise make its
    // signals look undefined.
    if (problems_->size() != before_) return false;
    // The cut itself: for ".latch d q", q becomes an input and d an output. A feedback path
    // through the latch is thereby open and is not taken for a loop. The row lists grow in step
    // with the netlist's, as check_netlist matches them by position.
    for (size_t l = 0; l < latch_outputs.size(); ++l) {
      out_->inputs.push_back(out_->net(latch_outputs[l]));
      input_rows_.push_back(latch_rows[l]);
    }
    for (size_t l = 0; l < latch_inputs.size(); ++l) {
      out_->outputs.push_back(out_->net(latch_inputs[l]));
      output_rows_.push_back(latch_rows[l]);
    }
    return check_netlist(*out_, input_rows_, output_rows_, problems_);
  }

 private:
  struct Cover {
    bool open = false;
    int row = 0;
    std::vector<std::string> ins;
    std::string out;
    std::vector<std::string> cubes;  // one string of 0, 1, - per row
    int value = -1;                  // the output column's value, once a row has given it
  };

  void problem(int row, std::string msg) { problems_->push_back({row, std::move(msg)}); }

  // The next logical row, split into words: comments dropped, "\" rows joined.
  bool next(std::vector<std::string_view>* t, int* row) {
    t->clear();
    if (pos_ >= text_.size()) return false;
    bool first = true;
    while (pos_ < text_.size()) {
      size_t nl = text_.find('\n', pos_);
      if (nl == std::string::npos) nl = text_.size();
      std::string_view line = std::string_view(text_).substr(pos_, nl - pos_);
      pos_ = nl + 1;
      ++row_;
      // Problems in a joined row are reported at the row where it starts.
      if (first) *row = row_;
      first = false;
      // The comment goes first, then trailing blanks (a CR among them), and only then is "\"
      // looked for. So a "\" inside a comment joins nothing, while one standing before a comment
      // does. Words do not run across the join: "ab\" followed by "c" gives two words.
      if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
      while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.remove_suffix(1);
      const bool goes_on = !line.empty() && line.back() == '\\';
      if (goes_on) line.remove_suffix(1);
      size_t i = 0;
      while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
        if (j > i) t->push_back(line.substr(i, j - i));
        i = j;
      }
      if (!goes_on) break;
    }
    return true;
  }

  void cover_row(const std::vector<std::string_view>& t, int row) {
    const size_t k = cover_.ins.size();
    std::string_view plane, value;
    // Without inputs the row holds the output value alone; plane stays empty and passes the length
    // test with k = 0.
    if (k == 0 && t.size() == 1) {
      value = t[0];
    } else if (k > 0 && t.size() == 2) {
      plane = t[0];
      value = t[1];
    } else {
      problem(row, "expected a cover row of " + std::to_string(k) +
                       " characters 0, 1 or - and the output value 0 or 1");
      return;
    }
    if (plane.size() != k || plane.find_first_not_of("01-") != std::string_view::npos) {
      problem(row, "expected one character 0, 1 or - per input of '" + cover_.out + "' (" +
                       std::to_string(k) + "), got '" + std::string(plane) + "'");
      return;
    }
    if (value != "0" && value != "1") {
      problem(row, "expected the output value 0 or 1, got '" + std::string(value) + "'");
      return;
    }
    const int v = value[0] - '0';
    // The first accepted row fixes the value, and -1 means there is none yet. close_cover builds a
    // single OR or NOR from all the cubes, so they must agree.
    if (cover_.value >= 0 && cover_.value != v) {
      problem(row, "the cover of '" + cover_.out +
                       "' mixes rows for 1 and for 0; a cover lists one of them");
      return;
    }
    cover_.value = v;
    cover_.cubes.emplace_back(plane);
  }

  // Helper gates for inverters and cubes pass through here as well and count towards the limit.
  // The row of the first gate dropped is the one reported.
  void add(const std::string& out, BenchType type, const std::vector<std::string>& ins, int row) {
    if (out_->gates.size() >= kMaxNetlistGates) {
      if (!too_many_) too_many_row_ = row;
      too_many_ = true;
      return;
    }
    ids_.clear();
    for (const std::string& in : ins) ids_.push_back(out_->net(in));
    out_->add_gate(out_->net(out), type, ids_, row);
  }

  // The gates of a finished cover. Names the reader makes hold a blank, which no BLIF name does.
  void close_cover() {
    if (!cover_.open) return;
    Cover c = std::move(cover_);
    cover_ = Cover{};
    if (c.cubes.empty()) {
      add(c.out, BenchType::Gnd, {}, c.row);
      return;
    }
    std::vector<std::string> terms;
    bool always = false;  // a cube of don't-cares only: the on-set (or off-set) is everything
    for (size_t j = 0; j < c.cubes.size() && !always; ++j) {
      std::vector<std::string> lits;
      for (size_t i = 0; i < c.ins.size(); ++i) {
        if (c.cubes[j][i] == '1') lits.push_back(c.ins[i]);
        if (c.cubes[j][i] == '0') {
          std::string neg = c.ins[i] + " not";
          // An inverter is made once per signal and shared by all covers; a second one would
          // define the same name twice.
          if (negated_.insert(neg).second) add(neg, BenchType::Not, {c.ins[i]}, c.row);
          lits.push_back(std::move(neg));
        }
      }
      // Also reached without inputs: the row "1" leaves an empty cube, so the output becomes VDD.
      if (lits.empty()) {
        always = true;
      } else if (lits.size() == 1) {
        // A single literal needs no AND and feeds the final gate directly. ".names a f" with the
        // row "1 1" thus becomes f = OR(a), a gate with one input.
        terms.push_back(std::move(lits[0]));
      } else {
        std::string cube = c.out + " cube " + std::to_string(j + 1);
        add(cube, BenchType::And, lits, c.row);
        terms.push_back(std::move(cube));
      }
    }
    if (always)
      add(c.out, c.value ? BenchType::Vdd : BenchType::Gnd, {}, c.row);
    else
      add(c.out, c.value ? BenchType::Or : BenchType::Nor, terms, c.row);
  }

  const std::string& text_;
  const NetlistReadOptions& options_;
  BenchNetlist* out_;
  std::vector<FileProblem>* problems_;
  size_t before_ = 0;
  size_t pos_ = 0;
  int row_ = 0;
  Cover cover_;
  std::unordered_set<std::string> negated_;
  std::vector<NetId> ids_;
  std::vector<int> input_rows_, output_rows_;
  bool too_many_ = false;
  int too_many_row_ = 0;
};

}  // namespace

bool parse_blif(const std::string& text, const NetlistReadOptions& options, BenchNetlist* out,
                std::vector<FileProblem>* problems) {
  // On failure the partly built netlist is emptied, so the caller is left with either a checked
  // netlist or none.
  if (BlifReader(text, options, out, problems).read()) return true;
  *out = BenchNetlist{};
  return false;
}

}  // namespace lcs::tool
