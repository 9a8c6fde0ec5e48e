// AIGER 1.9, the and-inverter graph format of Biere's AIGER tools, ABC and the hardware model
// checking competitions: "aag" (ASCII) and "aig" (binary) files of combinational circuits.
//
// A literal is 2 * variable + complement; variable 0 is the constant 0, so literal 0 is false and
// 1 is true. The header "aag M I L O A [B C J F]" gives the largest variable, the numbers of
// inputs, latches, outputs and AND gates (and of bad-state, constraint, justice and fairness
// properties, which a combinational netlist has none of). Then come the inputs, the latches
// ("present next [reset]"), the outputs and the AND gates ("lhs rhs0 rhs1"), one per row; the
// binary form leaves the inputs out (they are the variables 1..I), gives the AND gates as two
// variable-length deltas each, in order, and numbers the variables exactly: M = I + L + A. A
// symbol table ("i0 name", "l0 name", "o0 name") and a comment section ("c") may follow.

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "netlist_formats.h"

namespace lcs::tool {

namespace {

// Parses in one forward pass over the text, then checks and builds in later steps, since an ASCII
// row may use a variable defined further down. Literals are noted in uses_ as they are read,
// definitions go into kind_, def_row_ and fanin_, and the netlist is built once both agree. The
// cursor, row counter and tables are not reset by read(), so an object serves one call.
class AigerReader {
 public:
  AigerReader(const std::string& text, const NetlistReadOptions& options, BenchNetlist* out,
              std::vector<FileProblem>* problems)
      : text_(text), options_(options), out_(out), problems_(problems) {}

  // Returns false at the first problem, with one entry added to the problem list. The order of
  // steps matters: header limits come before the tables sized by M, undefined literals are
  // rejected before the loop check indexes by them, and nets are made last. For example, "aag 3 2
  // 0 1 1" with rows 2, 4, 7 and "6 2 4" gives inputs n1 and n2, AND gate n3, and output n3'
  // through a NOT gate.
  bool read() {
    *out_ = BenchNetlist{};
    std::string_view line;
    if (!next_line(&line))
      return fail("expected the header \"aag M I L O A\" or \"aig M I L O A\"");
    std::vector<std::string_view> t = split(line);
    if (t.empty() || (t[0] != "aag" && t[0] != "aig"))
      return fail("expected the header \"aag M I L O A\" or \"aig M I L O A\"");
    binary_ = t[0] == "aig";
    if (t.size() < 6 || t.size() > 10)
      return fail("the header needs five to nine numbers: M I L O A [B C J F]");
    // Zeroed so that the optional B C J F counts read as 0 when the header leaves them out; nine
    // slots match the limit of ten tokens above.
    std::uint64_t h[9] = {};
    for (size_t i = 1; i < t.size(); ++i)
      if (!number(t[i], &h[i - 1])) return fail("'" + std::string(t[i]) + "' is not a number");
    const std::uint64_t m = h[0], inputs = h[1], latches = h[2], outputs = h[3], ands = h[4];
    if (h[5] || h[6] || h[7] || h[8])
      return fail(
          "the file has bad-state, constraint, justice or fairness properties; only the inputs, "
          "outputs and AND gates of a combinational circuit are read");
    // number() takes at most twelve digits, so the sums below cannot wrap in 64 bits. These limits
    // come before the allocations, so a short header cannot ask for huge tables.
    if (ands > kMaxNetlistGates) return fail(too_many_gates_message());
    if (inputs + latches > kMaxNetlistGates || outputs + latches > kMaxNetlistGates)
      return fail("more than " + std::to_string(kMaxNetlistGates) +
                  " inputs or outputs, the most a netlist may have");
    // An ASCII file may leave variable numbers unused, so M is allowed to exceed I + L + A, but
    // only within this margin, because several tables get M + 1 entries.
    if (m > inputs + latches + 2 * kMaxNetlistGates)
      return fail("the largest variable M = " + std::to_string(m) +
                  " is far more than the inputs, latches and AND gates need");
    // read_binary_ands() writes kind_[I + L + a + 1] without a bounds check of its own and relies
    // on this equality to stay within M. A header "aig 3 2 0 1 1" passes, as 3 = 2 + 0 + 1.
    if (binary_ && m != inputs + latches + ands)
      return fail("a binary file has M = I + L + A, here " + std::to_string(m) + " and " +
                  std::to_string(inputs + latches + ands));
    if (latches > 0 && !options_.cut_latches)
      return fail("the circuit has " + std::to_string(latches) +
                  (latches == 1 ? " latch" : " latches") +
                  "; only combinational circuits are read (--cut-latches reads its combinational "
                  "core: each latch an input and an output)");
    m_ = static_cast<std::uint32_t>(m);
    kind_.assign(m_ + 1, Kind::None);
    // Variable 0 counts as defined, so literals 0 and 1 pass the check for undefined uses, and the
    // loop check does not follow them.
    kind_[0] = Kind::Constant;
    def_row_.assign(m_ + 1, 0);
    fanin_.assign(binary_ ? 0 : m_ + 1, {0, 0});

    std::vector<std::uint32_t> input_vars, latch_vars, latch_next, output_lits;
    std::vector<int> input_rows, output_rows;
    for (std::uint64_t i = 0; i < inputs; ++i) {
      std::uint32_t v;
      if (binary_) {
        // The binary form has no input rows, so nothing is read here and these variables get the
        // header's row as their place of definition.
        v = static_cast<std::uint32_t>(i + 1);
      } else {
        std::uint32_t lit;
        if (!row_of_literals(1, "an input literal", &lit)) return false;
        if (!definable(lit, "an input")) return false;
        v = lit / 2;
      }
      if (!define(v, Kind::Input)) return false;
      input_vars.push_back(v);
      input_rows.push_back(row_);
    }
    for (std::uint64_t l = 0; l < latches; ++l) {
      std::uint32_t lits[3];
      // In the binary form a latch's own literal follows from its position: with two inputs, latch
      // 0 is variable 3, literal 6. An ASCII row states it, and it replaces this value below.
      std::uint32_t present = static_cast<std::uint32_t>(2 * (inputs + l + 1));
      if (binary_) {
        if (!row_of_literals(1, "a latch: its next-state literal and perhaps its reset value", lits,
                             true))
          return false;
      } else {
        if (!row_of_literals(2, "a latch: its literal, its next state and perhaps its reset value",
                             lits, true))
          return false;
        present = lits[0];
        // Moves the next-state literal to slot 0, where the binary branch also leaves it, so the
        // code after the branches serves both forms.
        lits[0] = lits[1];
        if (!definable(present, "a latch")) return false;
      }
      if (!define(present / 2, Kind::Latch)) return false;
      latch_vars.push_back(present / 2);
      latch_next.push_back(lits[0]);
      // Only recorded here, because the next state may be an AND gate whose row comes later; the
      // check runs after the symbols are read.
      uses_.push_back({lits[0], row_});
    }
    for (std::uint64_t o = 0; o < outputs; ++o) {
      std::uint32_t lit;
      if (!row_of_literals(1, "an output literal", &lit)) return false;
      output_lits.push_back(lit);
      output_rows.push_back(row_);
      uses_.push_back({lit, row_});
    }
    if (binary_) {
      // Must follow the last output row directly: next_line() has consumed exactly that row's line
      // break, so pos_ stands on the first byte of the gate data.
      if (!read_binary_ands(inputs, latches, ands)) return false;
    } else {
      for (std::uint64_t a = 0; a < ands; ++a) {
        std::uint32_t lits[3];
        if (!row_of_literals(3, "an AND gate: its literal and its two inputs", lits)) return false;
        if (!definable(lits[0], "an AND gate")) return false;
        if (!define(lits[0] / 2, Kind::And)) return false;
        fanin_[lits[0] / 2] = {lits[1], lits[2]};
        uses_.push_back({lits[1], row_});
        uses_.push_back({lits[2], row_});
      }
    }
    std::vector<std::string> input_symbols(inputs), latch_symbols(latches), output_symbols(outputs);
    if (!read_symbols(&input_symbols, &latch_symbols, &output_symbols)) return false;

    for (const auto& [lit, row] : uses_) {
      if (lit / 2 > m_) return fail_at(row, "literal " + std::to_string(lit) + " is beyond M");
      // Binary gate inputs are not in uses_: their decoder accepts only literals below the gate's
      // own, and those variables are all inputs, latches, earlier gates or the constant.
      if (kind_[lit / 2] == Kind::None)
        return fail_at(row, "literal " + std::to_string(lit) + " is used, but variable " +
                                std::to_string(lit / 2) + " is never defined");
    }
    // A binary gate reads only lower variables, so it cannot be part of a loop; ASCII gates have
    // no such order.
    if (!binary_ && !check_no_loop()) return false;

    // The netlist: variables as signals "n<v>", their complements as NOT gates "n<v>'", built
    // only where used.
    negated_made_.assign(m_ + 1, 0);
    for (size_t i = 0; i < input_vars.size(); ++i) {
      out_->inputs.push_back(out_->net(name_of(input_vars[i])));
      out_->input_names.push_back(input_symbols[i].empty() ? "i" + std::to_string(i)
                                                           : input_symbols[i]);
    }
    // Latches come after the real inputs here, and their next states after the real outputs below,
    // both in file order. Latch l is therefore input I + l and output O + l, which lets a caller
    // pair them.
    for (size_t l = 0; l < latch_vars.size(); ++l) {
      out_->inputs.push_back(out_->net(name_of(latch_vars[l])));
      out_->input_names.push_back(latch_symbols[l].empty() ? "l" + std::to_string(l)
                                                           : latch_symbols[l]);
    }
    for (size_t o = 0; o < output_lits.size(); ++o) {
      out_->outputs.push_back(signal(output_lits[o], output_rows[o]));
      out_->output_names.push_back(output_symbols[o].empty() ? "o" + std::to_string(o)
                                                             : output_symbols[o]);
    }
    for (size_t l = 0; l < latch_vars.size(); ++l) {
      out_->outputs.push_back(signal(latch_next[l], 0));
      // The name comes from the latch's input entry at I + l, so a latch named "q" gives "q_next"
      // and an unnamed latch 0 gives "l0_next".
      out_->output_names.push_back(out_->input_names[inputs + l] + "_next");
    }
    out_->gates.reserve(out_->gates.size() + ands);
    // Room for the AND gates and their two inputs each; NOT and constant gates come on top and
    // depend on which literals are used.
    out_->fanins.reserve(out_->fanins.size() + 2 * size_t{ands});
    for (std::uint32_t v = 1; v <= m_; ++v) {
      if (kind_[v] != Kind::And) continue;
      const std::array<std::uint32_t, 2> f = fanin_of(v);
      const int row = def_row_[v];
      // Both signals are made before the AND gate is added, so NOT gates they need go in first.
      // Gates are still not added in dependency order overall: an output's NOT gate is added
      // before the AND gate that drives it.
      const NetId a = signal(f[0], row), b = signal(f[1], row);
      out_->add_gate(out_->net(name_of(v)), BenchType::And, {a, b}, row);
    }
    return true;
  }

 private:
  // None is the state before a definition: define() requires it, and a used variable still in it
  // is an error.
  enum class Kind : std::uint8_t { None, Constant, Input, Latch, And };

  bool fail_at(int row, std::string msg) {
    problems_->push_back({row, std::move(msg)});
    return false;
  }
  // Reports at the row read last, so it suits errors found while reading; later checks pass a
  // stored row to fail_at() instead.
  bool fail(std::string msg) { return fail_at(row_, std::move(msg)); }

  bool next_line(std::string_view* line) {
    if (pos_ >= text_.size()) return false;
    size_t nl = text_.find('\n', pos_);
    // A last line without a line break still counts as a row, while a final line break does not
    // add an empty one.
    if (nl == std::string::npos) nl = text_.size();
    *line = std::string_view(text_).substr(pos_, nl - pos_);
    // Accepts files with CRLF line ends; otherwise the carriage return would stick to the last
    // token and make its number invalid.
    if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
    pos_ = nl + 1;
    ++row_;
    return true;
  }

  // Runs of blanks separate tokens, and leading or trailing blanks yield no empty token. The
  // tokens are views into the text, not copies.
  static std::vector<std::string_view> split(std::string_view s) {
    std::vector<std::string_view> t;
    size_t i = 0;
    while (i < s.size()) {
      while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
      size_t j = i;
      while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
      if (j > i) t.push_back(s.substr(i, j - i));
      i = j;
    }
    return t;
  }

  static bool number(std::string_view s, std::uint64_t* v) {
    // The length limit keeps values below 10^12, which leaves room for the header's sums. The end
    // test below rejects trailing characters, so "12x" fails, as does a minus sign.
    if (s.empty() || s.size() > 12) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
    return ec == std::errc() && p == s.data() + s.size();
  }

  // A row of `count` literals (and with optional_reset one more, a latch's reset value).
  bool row_of_literals(size_t count, const std::string& what, std::uint32_t* lits,
                       bool optional_reset = false) {
    std::string_view line;
    if (!next_line(&line)) {
      // The missing row is the one after the last row read, so the error is placed there.
      ++row_;
      return fail("the file ends early: expected " + what);
    }
    std::vector<std::string_view> t = split(line);
    if (t.size() != count && !(optional_reset && t.size() == count + 1))
      return fail("expected " + what);
    for (size_t i = 0; i < t.size(); ++i) {
      std::uint64_t v;
      // The largest literal is the complement of variable M, so M = 5 allows up to 11. This bound
      // is what lets callers index the tables by lit / 2; it is computed in 64 bits so that
      // doubling M cannot wrap.
      if (!number(t[i], &v) || v > 2 * std::uint64_t{m_} + 1) {
        if (optional_reset && i == count) return fail("expected a reset value 0, 1 or the latch");
        return fail("'" + std::string(t[i]) + "' is not a literal of this file (at most " +
                    std::to_string(2 * std::uint64_t{m_} + 1) + ")");
      }
      // Only the first count values are stored, so a reset value does not need a slot in lits.
      if (i < count) lits[i] = static_cast<std::uint32_t>(v);
    }
    return true;
  }

  bool definable(std::uint32_t lit, const std::string& what) {
    // A definition names the variable itself, not its complement: 6 defines variable 3, while 7 is
    // refused, as are the constants 0 and 1.
    if (lit < 2 || (lit & 1))
      return fail(what + " is defined by a positive literal other than 0 and 1, got " +
                  std::to_string(lit));
    return true;
  }

  bool define(std::uint32_t v, Kind k) {
    // Expects v to be at most M. Inputs, latches and ASCII gates share one numbering, so a clash
    // between kinds is caught here as well as a repeated row.
    if (kind_[v] != Kind::None)
      return fail("variable " + std::to_string(v) + " is defined twice (first on row " +
                  std::to_string(def_row_[v]) + ")");
    kind_[v] = k;
    def_row_[v] = row_;
    return true;
  }

  bool read_binary_ands(std::uint64_t inputs, std::uint64_t latches, std::uint64_t ands) {
    const int start_row = row_ + 1;
    const size_t start = pos_;
    fanin_.assign(ands, {0, 0});
    auto delta = [&](std::uint64_t* x) {
      *x = 0;
      // Each byte carries seven bits, lowest group first, and its top bit says that another
      // follows: 0x82 0x01 gives 2 + (1 << 7) = 130. At most five bytes are taken, at shifts 0 to
      // 28; a longer number or the end of the text fails.
      for (int shift = 0;; shift += 7) {
        if (pos_ >= text_.size()) return false;
        const auto c = static_cast<unsigned char>(text_[pos_++]);
        if (shift > 28) return false;
        *x |= std::uint64_t{c & 0x7fu} << shift;
        if (!(c & 0x80)) return true;
      }
    };
    for (std::uint64_t a = 0; a < ands; ++a) {
      // The gate's literal is implied by its position. With two inputs and no latches, gate 0 has
      // literal 6, and deltas 2 and 2 give the inputs 6 - 2 = 4 and 4 - 2 = 2.
      const std::uint64_t lhs = 2 * (inputs + latches + a + 1);
      std::uint64_t d0, d1;
      if (!delta(&d0) || !delta(&d1))
        return fail_at(start_row,
                       "the binary AND gates end early or hold a number too large, at "
                       "gate " +
                           std::to_string(a + 1) + " of " + std::to_string(ands));
      // d0 = 0 would make the gate read itself, and the two upper bounds keep the unsigned
      // subtractions below from wrapping. d1 may be 0, which means both inputs are the same
      // literal.
      if (d0 == 0 || d0 > lhs || d1 > lhs - d0)
        return fail_at(start_row, "AND gate " + std::to_string(a + 1) +
                                      " of the binary section reads a literal not below its own");
      const auto v = static_cast<std::uint32_t>(lhs / 2);
      // Set without define(), since positions give each gate a fresh variable after the inputs and
      // latches. All gates carry the row where the section starts, as they have no rows of their
      // own.
      kind_[v] = Kind::And;
      def_row_[v] = start_row;
      const auto r0 = static_cast<std::uint32_t>(lhs - d0);
      fanin_[a] = {r0, static_cast<std::uint32_t>(r0 - d1)};
    }
    first_and_ = static_cast<std::uint32_t>(inputs + latches + 1);
    // Rows go on as an editor counts them, line breaks inside the binary section included.
    row_ += static_cast<int>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(start),
                                        text_.begin() + static_cast<std::ptrdiff_t>(pos_), '\n'));
    return true;
  }

  std::array<std::uint32_t, 2> fanin_of(std::uint32_t v) const {
    // The binary table starts at the first gate: with first_and_ = 3, variable 5 is entry 2. Valid
    // only for AND variables, and only after the gates are read.
    return binary_ ? fanin_[v - first_and_] : fanin_[v];
  }

  bool read_symbols(std::vector<std::string>* in, std::vector<std::string>* latch,
                    std::vector<std::string>* out) {
    std::string_view line;
    while (next_line(&line)) {
      if (line.empty()) continue;
      const char type = line[0];
      // A 'c' followed by a digit is the symbol of a constraint, such as "c0 name", and falls
      // through to the symbol code; any other 'c' line starts the comments.
      if (type == 'c' && (line.size() == 1 || !std::isdigit(static_cast<unsigned char>(line[1]))))
        return true;  // the comment section runs to the end
      size_t sp = line.find(' ');
      std::uint64_t k = 0;
      std::vector<std::string>* names = type == 'i'   ? in
                                        : type == 'l' ? latch
                                        : type == 'o' ? out
                                                      : nullptr;
      // The position lies between the type letter and the first space, and all after that space is
      // the name, so names may contain spaces. If a position is repeated, the later name replaces
      // the earlier.
      if (sp == std::string_view::npos || !number(line.substr(1, sp - 1), &k) ||
          (type != 'i' && type != 'l' && type != 'o' && type != 'b' && type != 'c' && type != 'j' &&
           type != 'f'))
        return fail("expected a symbol (i, l or o, a position and a name) or the comment line c");
      // Symbols of types b, c, j and f must be well formed but are otherwise ignored.
      if (!names) continue;
      if (k >= names->size())
        return fail("symbol for " + std::string(1, type) + std::to_string(k) + ", but there are " +
                    std::to_string(names->size()));
      (*names)[k] = std::string(line.substr(sp + 1));
    }
    return true;
  }

  // ASCII files may list gates in any order, and so in a loop: a walk with its own stack.
  bool check_no_loop() {
    std::vector<std::uint8_t> state(m_ + 1, 0);  // 0 new, 1 on the stack, 2 done
    // Each entry holds a variable and the index of its next input to visit, so the walk can resume
    // a gate after finishing one of its inputs.
    std::vector<std::pair<std::uint32_t, int>> stack;
    for (std::uint32_t root = 1; root <= m_; ++root) {
      if (kind_[root] != Kind::And || state[root]) continue;
      stack.assign(1, {root, 0});
      state[root] = 1;
      while (!stack.empty()) {
        // These are references into the top entry, so next++ below advances the stored index. They
        // must not be used after the emplace_back, which may move the entries.
        auto& [v, next] = stack.back();
        if (next == 2) {
          state[v] = 2;
          stack.pop_back();
          continue;
        }
        // Dividing by 2 drops the complement, which does not matter for dependence. Inputs,
        // latches and constants end a path, so feedback through a latch is not a loop.
        const std::uint32_t w = fanin_[v][next++] / 2;
        if (kind_[w] != Kind::And || state[w] == 2) continue;
        // Meeting a gate that is still on the stack closes a loop: with "6 8 2" and "8 6 4", the
        // walk goes from variable 3 to 4 and finds 3 again.
        if (state[w] == 1)
          return fail_at(def_row_[w], "the AND gate of literal " + std::to_string(2 * w) +
                                          " depends on itself (a loop)");
        state[w] = 1;
        stack.emplace_back(w, 0);
      }
    }
    return true;
  }

  static std::string name_of(std::uint32_t v) { return "n" + std::to_string(v); }

  // The signal of a literal, with the gate that makes it where it is a constant or a complement.
  NetId signal(std::uint32_t lit, int row) {
    if (lit < 2) {
      const NetId name = out_->net(lit ? "vdd" : "gnd");
      // One driver gate per constant, however many literals use it; the row is that of the first
      // use.
      if (!constant_made_[lit]) {
        constant_made_[lit] = true;
        out_->add_gate(name, lit ? BenchType::Vdd : BenchType::Gnd, {}, row);
      }
      return name;
    }
    const std::uint32_t v = lit / 2;
    // A plain literal needs no gate here: its net is an input or is driven by the AND gate that
    // read() adds under the same name.
    if (!(lit & 1)) return out_->net(name_of(v));
    const NetId neg = out_->net(name_of(v) + "'");
    // A second use of the same complement shares the first NOT gate, so net "n3'" does not get two
    // drivers.
    if (!negated_made_[v]) {
      negated_made_[v] = 1;
      out_->add_gate(neg, BenchType::Not, {out_->net(name_of(v))}, row);
    }
    return neg;
  }

  const std::string& text_;
  const NetlistReadOptions& options_;
  BenchNetlist* out_;
  std::vector<FileProblem>* problems_;
  size_t pos_ = 0;
  int row_ = 0;
  bool binary_ = false;
  std::uint32_t m_ = 0, first_and_ = 0;
  std::vector<Kind> kind_;
  std::vector<int> def_row_;
  std::vector<std::array<std::uint32_t, 2>> fanin_;  // ASCII: per variable; binary: per gate
  std::vector<std::pair<std::uint32_t, int>> uses_;  // literals read, with their rows
  // Indexed by variable and sized in read() just before the netlist is built; signal() must not be
  // called earlier.
  std::vector<std::uint8_t> negated_made_;
  bool constant_made_[2] = {false, false};
};

}  // namespace

// On failure the netlist is left empty rather than half built, and the list has gained at least
// one problem.
bool parse_aiger(const std::string& text, const NetlistReadOptions& options, BenchNetlist* out,
                 std::vector<FileProblem>* problems) {
  // The list may already hold entries from the caller, so growth, not emptiness, shows whether the
  // reader reported something.
  const size_t before = problems->size();
  if (AigerReader(text, options, out, problems).read()) return true;
  if (problems->size() == before) problems->push_back({0, "the file is not a netlist"});
  *out = BenchNetlist{};
  return false;
}

}  // namespace lcs::tool
