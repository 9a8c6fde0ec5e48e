/*
 * Reads Boolean expressions from text into a flat list of nodes, then evaluates them, turns them
 * into a gate list, or prints minimised forms as text, Verilog or LaTeX. The parser appends a node
 * only after its operands, so evaluate_expressions and function_of get by with one forward pass
 * and no recursion. Input 0 is the most significant bit of a vector's number, both in input_word
 * and in the cubes that format_form prints; changing one side alone would swap the inputs.
 */
#include "expression.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace lcs::tool {

namespace {

using Kind = ExpressionNode::Kind;

// The cast matters: a char may be negative, and the character functions are undefined for negative
// values other than EOF.
bool name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A character as an error message shows it: printable ASCII as itself, anything else by its code.
std::string shown(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x21 && u < 0x7f) return std::string("'") + c + "'";
  char buf[16];
  std::snprintf(buf, sizeof buf, "byte 0x%02X", u);
  return buf;
}

// A recursive descent parser, good for one call of parse. Each grammar method starts with pos_ on
// the first character of its token and leaves it after any blanks that follow, so callers can test
// the next character directly. The text and the source name are held by reference and must outlive
// the parser.
class Parser {
 public:
  Parser(const std::string& text, const std::string& source, ExpressionSet* out)
      : t_(text), source_(source), out_(out) {}

  bool parse(std::string* error) {
    skip_blanks();
    bool declared = false;
    std::map<std::string, int> output_row;
    while (pos_ < t_.size()) {
      if (!name_start(t_[pos_])) return fail("expected the name of an output", error);
      const size_t row = row_, col = this->col();
      const std::string name = read_name();
      skip_blanks();
      // The word input is special only when a name follows. In "input = a;" the next character is
      // '=', so this defines an output called input.
      if (name == "input" && pos_ < t_.size() && name_start(t_[pos_])) {
        if (declared || !out_->outputs.empty())
          return fail_at(row, col, "the input statement comes once, before the outputs", error);
        declared = true;
        while (true) {
          if (pos_ >= t_.size() || !name_start(t_[pos_])) return fail("expected a name", error);
          const size_t r = row_, c = this->col();
          std::string in = read_name();
          if (std::find(out_->inputs.begin(), out_->inputs.end(), in) != out_->inputs.end())
            return fail_at(r, c, "input '" + in + "' is declared twice", error);
          out_->inputs.push_back(in);
          skip_blanks();
          if (pos_ < t_.size() && t_[pos_] == ',') {
            ++pos_;
            skip_blanks();
            continue;
          }
          if (pos_ < t_.size() && t_[pos_] == ';') {
            ++pos_;
            skip_blanks();
            break;
          }
          return fail("expected ',' or ';'", error);
        }
        if (out_->inputs.size() > static_cast<size_t>(kMaxMinimiseInputs))
          return fail_at(row, col,
                         "more than " + std::to_string(kMaxMinimiseInputs) + " inputs declared",
                         error);
        // From here on primary looks names up in the declared list, and Input nodes get their
        // final index at once.
        declared_ = true;
        continue;
      }
      if (pos_ >= t_.size() || t_[pos_] != '=') return fail("expected '='", error);
      if (auto it = output_row.find(name); it != output_row.end())
        return fail_at(row, col,
                       "output '" + name + "' is defined twice (first on row " +
                           std::to_string(it->second) + ")",
                       error);
      output_row[name] = static_cast<int>(row);
      ++pos_;
      skip_blanks();
      int root = -1;
      if (!expr(&root, error)) return false;
      // The ';' may be missing after the last statement, since the end of the text also ends it.
      if (pos_ < t_.size() && t_[pos_] == ';') {
        ++pos_;
      } else if (pos_ < t_.size()) {
        // expr stops at the first character it cannot use. In "f = a = b" that is the second '=',
        // a known character in the wrong place, so the message asks for an operator or ';'.
        if (t_[pos_] == ')') return fail("')' without its '('", error);
        if (!known(t_[pos_])) return fail("unexpected " + shown(t_[pos_]), error);
        return fail("expected an operator or ';'", error);
      }
      skip_blanks();
      out_->outputs.push_back({name, root, static_cast<int>(row)});
    }
    if (out_->outputs.empty()) {
      *error = source_ + ": no output: write one statement NAME = EXPRESSION; per output";
      return false;
    }
    // This can be checked only after the last statement, because an output may be defined after
    // its name was used: "x = y; y = a;" is reported at row 1, column 5, the first use of y.
    for (const auto& [name, r] : uses_) {
      if (auto it = output_row.find(name); it != output_row.end()) {
        *error = source_ + ":" + std::to_string(r.first) + ":" + std::to_string(r.second) + ": '" +
                 name + "' is an output; an expression may use only inputs";
        return false;
      }
    }
    if (!declared_) {
      std::vector<std::string> names;
      for (const auto& [name, r] : uses_) names.push_back(name);
      std::sort(names.begin(), names.end(), natural_less);
      if (names.size() > static_cast<size_t>(kMaxMinimiseInputs)) {
        *error = source_ + ": the expressions use " + std::to_string(names.size()) +
                 " inputs, more than the " + std::to_string(kMaxMinimiseInputs) + " allowed";
        return false;
      }
      // Without a declaration the inputs are the names used, in natural order, and each Input node
      // changes from an index into pending_ to one into inputs. For "f = b a;" pending_ is b, a
      // and the sorted inputs are a, b, so the two nodes change from 0 and 1 to 1 and 0.
      out_->inputs = names;
      std::map<std::string, int> index;
      for (size_t i = 0; i < names.size(); ++i) index[names[i]] = static_cast<int>(i);
      for (ExpressionNode& n : out_->nodes)
        if (n.kind == Kind::Input) n.a = index.at(pending_[n.a]);
    }
    return true;
  }

 private:
  // Columns count bytes from 1, so a tab is one column and a character of several bytes is
  // several.
  size_t col() const { return pos_ - row_start_ + 1; }

  bool fail(const std::string& what, std::string* error) {
    return fail_at(row_, col(), what, error);
  }
  // Takes a position saved earlier, for errors noticed only after pos_ has moved past the name at
  // fault. It always returns false, so that callers can return its result.
  bool fail_at(size_t row, size_t col, const std::string& what, std::string* error) {
    *error = source_ + ":" + std::to_string(row) + ":" + std::to_string(col) + ": " + what;
    return false;
  }

  // The only place that advances row_ and row_start_, so row breaks must be consumed here for
  // error positions to stay right. A # comment is skipped up to its row break, which the next turn
  // of the loop then counts.
  void skip_blanks() {
    while (pos_ < t_.size()) {
      const char c = t_[pos_];
      if (c == '\n' || c == '\r') {
        // CR LF is one row break.
        if (c == '\r' && pos_ + 1 < t_.size() && t_[pos_ + 1] == '\n') ++pos_;
        ++pos_;
        ++row_;
        row_start_ = pos_;
      } else if (c == ' ' || c == '\t') {
        ++pos_;
      } else if (c == '#') {
        while (pos_ < t_.size() && t_[pos_] != '\n' && t_[pos_] != '\r') ++pos_;
      } else {
        return;
      }
    }
  }

  std::string read_name() {
    const size_t from = pos_;
    while (pos_ < t_.size() && name_char(t_[pos_])) ++pos_;
    return t_.substr(from, pos_ - from);
  }

  // Returns the new node's index. The operands must already be in the list, which keeps every
  // operand's index below that of its user.
  int add(Kind k, int a = -1, int b = -1) {
    out_->nodes.push_back({k, a, b});
    return static_cast<int>(out_->nodes.size()) - 1;
  }

  // A character that starts a token of the grammar.
  static bool known(char c) {
    return name_char(c) || std::string_view("!~'&*|+^()=;,").find(c) != std::string_view::npos;
  }

  bool at(char c) const { return pos_ < t_.size() && t_[pos_] == c; }

  // The expression grammar, one level per precedence; nesting is bounded so that a hostile text
  // cannot exhaust the stack.
  bool expr(int* node, std::string* error) {
    // Counts the open calls of expr together with the prefix negations around the current point.
    // The outermost expression takes one level, so 999 nested parentheses pass and 1000 are
    // refused. An error return leaves depth_ raised, which does no harm as the whole parse ends
    // there.
    if (++depth_ > kMaxDepth) return fail("the expression is nested too deeply", error);
    if (!xor_term(node, error)) return false;
    // The node built so far becomes the left operand of the next one: "a + b + c" gives Or(Or(a,
    // b), c). The other two binary levels group in the same way.
    while (at('|') || at('+')) {
      ++pos_;
      skip_blanks();
      int rhs;
      if (!xor_term(&rhs, error)) return false;
      *node = add(Kind::Or, *node, rhs);
    }
    --depth_;
    return true;
  }
  // Binds tighter than OR and looser than AND: "a + b ^ c d" is read as a + (b ^ (c d)).
  bool xor_term(int* node, std::string* error) {
    if (!and_term(node, error)) return false;
    while (at('^')) {
      ++pos_;
      skip_blanks();
      int rhs;
      if (!and_term(&rhs, error)) return false;
      *node = add(Kind::Xor, *node, rhs);
    }
    return true;
  }
  // Two operands side by side mean AND, and this tells whether another one follows. "a b" and
  // "a(b)" are products, while "ab" is a single name.
  bool starts_operand() const {
    if (pos_ >= t_.size()) return false;
    const char c = t_[pos_];
    return name_start(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '(' || c == '!' ||
           c == '~';
  }
  bool and_term(int* node, std::string* error) {
    if (!unary(node, error)) return false;
    while (true) {
      if (at('&') || at('*')) {
        ++pos_;
        skip_blanks();
      } else if (!starts_operand()) {
        return true;
      }
      int rhs;
      if (!unary(&rhs, error)) return false;
      *node = add(Kind::And, *node, rhs);
    }
  }
  // Postfix ticks bind tighter than a prefix negation, so "!a'" becomes Not(Not(a)). Only the
  // prefix form recurses and needs the depth count; ticks are taken in a loop.
  bool unary(int* node, std::string* error) {
    if (at('!') || at('~')) {
      if (++depth_ > kMaxDepth) return fail("the expression is nested too deeply", error);
      ++pos_;
      skip_blanks();
      int inner;
      if (!unary(&inner, error)) return false;
      *node = add(Kind::Not, inner);
      --depth_;
      return true;
    }
    if (!primary(node, error)) return false;
    while (at('\'')) {
      ++pos_;
      skip_blanks();
      *node = add(Kind::Not, *node);
    }
    return true;
  }
  bool primary(int* node, std::string* error) {
    if (pos_ >= t_.size()) return fail("expected a name or '('", error);
    const char c = t_[pos_];
    if (c == '(') {
      ++pos_;
      skip_blanks();
      if (!expr(node, error)) return false;
      // Blanks were already skipped by expr, so anything but ')' here means that the parenthesis
      // was not closed.
      if (!at(')')) return fail("expected ')'", error);
      ++pos_;
      skip_blanks();
      return true;
    }
    // The whole run of name characters is taken as one token, so "10" is refused instead of being
    // read as 1 AND 0. pos_ moves only after the check, which lets the message point at the start
    // of the number.
    if (std::isdigit(static_cast<unsigned char>(c))) {
      size_t end = pos_;
      while (end < t_.size() && name_char(t_[end])) ++end;
      const std::string number = t_.substr(pos_, end - pos_);
      if (number != "0" && number != "1")
        return fail("expected 0, 1, a name or '(', found '" + number + "'", error);
      *node = add(number == "0" ? Kind::Zero : Kind::One);
      pos_ = end;
      skip_blanks();
      return true;
    }
    if (name_start(c)) {
      const size_t row = row_, column = col();
      const std::string name = read_name();
      skip_blanks();
      if (declared_) {
        auto it = std::find(out_->inputs.begin(), out_->inputs.end(), name);
        if (it == out_->inputs.end()) {
          *error = source_ + ":" + std::to_string(row) + ":" + std::to_string(column) + ": '" +
                   name + "' is not one of the declared inputs";
          return false;
        }
        *node = add(Kind::Input, static_cast<int>(it - out_->inputs.begin()));
        uses_.emplace(name, std::make_pair(row, column));
        return true;
      }
      // emplace keeps an existing entry, so uses_ holds the first use of each name, while pending_
      // gets an entry for each occurrence.
      uses_.emplace(name, std::make_pair(row, column));
      pending_.push_back(name);
      *node = add(Kind::Input, static_cast<int>(pending_.size()) - 1);
      return true;
    }
    if (!known(c)) return fail("unexpected " + shown(c), error);
    return fail("expected a name or '('", error);
  }

  static constexpr int kMaxDepth = 1000;
  const std::string& t_;
  const std::string& source_;
  ExpressionSet* out_;
  size_t pos_ = 0, row_ = 1, row_start_ = 0;
  int depth_ = 0;
  bool declared_ = false;
  // Names used, with where each was first used; without a declaration each Input node holds an
  // index into pending_ until the inputs are sorted.
  std::map<std::string, std::pair<size_t, size_t>> uses_;
  std::vector<std::string> pending_;
};

// The value of input i over 64 vectors starting at `base` (a multiple of 64).
std::uint64_t input_word(int n, int i, std::uint64_t base) {
  // Bit k of the word is the input's value in vector base + k. Inputs on the lowest six bits of
  // the vector number repeat the same pattern in every word; a higher one is constant within a
  // word. With n = 8, input 0 sits on bit 7 and is 1 from base 128 on.
  const int bit = n - 1 - i;
  if (bit >= 6) return ((base >> bit) & 1) ? ~std::uint64_t{0} : 0;
  static constexpr std::uint64_t kPattern[6] = {0xAAAAAAAAAAAAAAAAULL, 0xCCCCCCCCCCCCCCCCULL,
                                                0xF0F0F0F0F0F0F0F0ULL, 0xFF00FF00FF00FF00ULL,
                                                0xFFFF0000FFFF0000ULL, 0xFFFFFFFF00000000ULL};
  return kPattern[bit];
}

std::string latex_name(const std::string& name) {
  // Trailing digits become a subscript: x12 -> x_{12}.
  size_t digits = name.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
  std::string stem = name.substr(0, digits), sub = name.substr(digits);
  // A name made only of digits has no stem to carry a subscript, so it is printed whole.
  if (stem.empty()) stem = name, sub.clear();
  std::string out;
  for (char c : stem) {
    if (c == '_')
      out += "\\_";
    else
      out += c;
  }
  // Several letters in LaTeX math would look like a product of variables, so they are set as one
  // word: sel_2 becomes \mathit{sel\_}_{2}. The length tested is that of the stem, before
  // escaping.
  if (stem.size() > 1) out = "\\mathit{" + out + "}";
  if (!sub.empty()) out += "_{" + sub + "}";
  return out;
}

bool verilog_identifier(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$')) return false;
  return true;
}

std::string verilog_name(const std::string& s) {
  if (verilog_identifier(s)) return s;
  // An escaped identifier: a backslash, any printable characters, a blank.
  std::string out = "\\";
  for (char c : s) out += (c > 0x20 && c < 0x7f) ? c : '_';
  // The closing blank is part of the syntax: without it the characters that follow would be read
  // as part of the name.
  return out + " ";
}

}  // namespace

// Orders names with runs of digits compared as numbers: x2 comes before x10, since after the equal
// x the run 2 is shorter than 10.
bool natural_less(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool da = std::isdigit(static_cast<unsigned char>(a[i]));
    const bool db = std::isdigit(static_cast<unsigned char>(b[j]));
    if (da && db) {
      size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      // Compare the values without overflow: leading zeros off, then length, then digits.
      size_t si = i, sj = j;
      while (si + 1 < ei && a[si] == '0') ++si;
      while (sj + 1 < ej && b[sj] == '0') ++sj;
      // Stripping zeros leaves at least one digit, so 000 is compared as 0.
      if (ei - si != ej - sj) return ei - si < ej - sj;
      const int c = a.compare(si, ei - si, b, sj, ej - sj);
      if (c != 0) return c < 0;
      i = ei, j = ej;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i, ++j;
  }
  // At least one name is used up here. If the other has characters left, the shorter is a prefix
  // of it, up to leading zeros, and comes first.
  if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
  // Names that differ only in leading zeros, such as x01 and x1, are told apart by plain
  // comparison, so two different names never tie.
  return a < b;
}

// The result is cleared first and filled during the parse, so after a return of false it may hold
// a part of the expressions and should not be used.
bool parse_expressions(const std::string& text, const std::string& source, ExpressionSet* out,
                       std::string* error) {
  *out = ExpressionSet{};
  return Parser(text, source, out).parse(error);
}

std::vector<VectorSet> evaluate_expressions(const ExpressionSet& e) {
  const int n = static_cast<int>(e.inputs.size());
  std::vector<VectorSet> result(e.outputs.size(), VectorSet(n));
  const size_t words = result.empty() ? 0 : result[0].words.size();
  // With fewer than six inputs the single word has more bits than there are vectors: n = 3 gives 8
  // vectors and the mask 0xFF. From six inputs on every word is full, and the shift would no
  // longer fit.
  const std::uint64_t valid =
      n >= 6 ? ~std::uint64_t{0} : (std::uint64_t{1} << (std::uint64_t{1} << n)) - 1;
  // Holds each node's value for the current 64 vectors and is overwritten for the next word.
  std::vector<std::uint64_t> v(e.nodes.size());
  for (size_t w = 0; w < words; ++w) {
    for (size_t k = 0; k < e.nodes.size(); ++k) {
      const ExpressionNode& nd = e.nodes[k];
      switch (nd.kind) {
        case Kind::Zero:
          v[k] = 0;
          break;
        case Kind::One:
          v[k] = ~std::uint64_t{0};
          break;
        case Kind::Input:
          v[k] = input_word(n, nd.a, w * 64);
          break;
        case Kind::Not:
          v[k] = ~v[nd.a];
          break;
        case Kind::And:
          v[k] = v[nd.a] & v[nd.b];
          break;
        case Kind::Or:
          v[k] = v[nd.a] | v[nd.b];
          break;
        case Kind::Xor:
          v[k] = v[nd.a] ^ v[nd.b];
          break;
      }
    }
    // Not and One also set bits past the last vector; the mask removes them from the result.
    for (size_t o = 0; o < e.outputs.size(); ++o) result[o].words[w] = v[e.outputs[o].root] & valid;
  }
  return result;
}

LogicFunction function_of(const ExpressionSet& e) {
  LogicFunction f;
  f.inputs = static_cast<int>(e.inputs.size());
  // Maps each node to the signal that carries it. Input nodes and the constant 0 need no gate, so
  // an output such as "f = a;" refers directly to the signal of a.
  std::vector<int> signal(e.nodes.size(), 0);
  auto gate = [&](LogicFunction::Op op, GateInputs ins, bool negate = false) {
    LogicFunction::Gate g;
    g.op = op;
    g.negate = negate;
    g.ins = std::move(ins);
    f.gates.push_back(std::move(g));
    // Computed after the push, so this is the new gate's signal: with two inputs the first gate
    // drives signal 3.
    return 1 + f.inputs + static_cast<int>(f.gates.size()) - 1;
  };
  for (size_t k = 0; k < e.nodes.size(); ++k) {
    const ExpressionNode& nd = e.nodes[k];
    using Op = LogicFunction::Op;
    switch (nd.kind) {
      case Kind::Zero:
        signal[k] = 0;
        break;
      case Kind::One:
        // Only the constant 0 has a signal of its own, so 1 is made by inverting it.
        signal[k] = gate(Op::Not, {0});
        break;
      case Kind::Input:
        signal[k] = 1 + nd.a;
        break;
      case Kind::Not:
        signal[k] = gate(Op::Not, {signal[nd.a]});
        break;
      case Kind::And:
        signal[k] = gate(Op::And, {signal[nd.a], signal[nd.b]});
        break;
      case Kind::Or:
        signal[k] = gate(Op::Or, {signal[nd.a], signal[nd.b]});
        break;
      case Kind::Xor:
        signal[k] = gate(Op::Xor, {signal[nd.a], signal[nd.b]});
        break;
    }
  }
  for (const ExpressionSet::Output& o : e.outputs) {
    f.outputs.push_back(signal[o.root]);
    f.output_names.push_back(o.name);
  }
  return f;
}

std::string format_form(const std::string& name, const std::vector<Cube>& cubes, bool pos,
                        const std::vector<std::string>& inputs, Syntax syntax) {
  const int n = static_cast<int>(inputs.size());
  auto literal = [&](int i, bool plain) {
    switch (syntax) {
      case Syntax::Text:
        return inputs[i] + (plain ? "" : "'");
      case Syntax::Verilog:
        return (plain ? "" : "~") + verilog_name(inputs[i]);
      case Syntax::Latex:
        return plain ? latex_name(inputs[i]) : "\\overline{" + latex_name(inputs[i]) + "}";
    }
    return std::string();
  };
  const std::string zero = syntax == Syntax::Verilog ? "1'b0" : "0";
  const std::string one = syntax == Syntax::Verilog ? "1'b1" : "1";
  const std::string and_op = syntax == Syntax::Verilog ? " & " : " ";
  const std::string or_op = syntax == Syntax::Verilog ? " | " : " + ";
  std::string body;
  // A cube of the complement is a sum: each of its literals complemented.
  std::vector<std::vector<std::string>> terms;
  for (const Cube& c : cubes) {
    std::vector<std::string> lits;
    for (int i = 0; i < n; ++i) {
      const std::uint32_t bit = std::uint32_t{1} << (n - 1 - i);
      // In a product of sums the polarity flips. With inputs a and b, a cube that cares for both
      // with value 10 prints as a b' in a sum of products, and as (a' + b) when pos is set.
      if (c.care & bit) lits.push_back(literal(i, ((c.value & bit) != 0) != pos));
    }
    terms.push_back(std::move(lits));
  }
  auto join = [](const std::vector<std::string>& v, const std::string& sep) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? sep : "") + v[i];
    return s;
  };
  // No cubes at all means the constant 0, and a cube without literals covers every vector and
  // prints as 1. In the product of sums below both constants are swapped.
  if (!pos) {
    if (terms.empty()) body = zero;
    for (size_t t = 0; t < terms.size(); ++t) {
      if (t) body += or_op;
      body += terms[t].empty() ? one : join(terms[t], and_op);
    }
  } else {
    if (terms.empty()) body = one;
    for (size_t t = 0; t < terms.size(); ++t) {
      if (t) body += and_op;
      // A sum needs parentheses inside a product, as AND binds tighter; a single literal does
      // without them.
      if (terms[t].empty())
        body += zero;
      else if (terms[t].size() == 1)
        body += terms[t][0];
      else
        body += "(" + join(terms[t], or_op) + ")";
    }
  }
  switch (syntax) {
    case Syntax::Text:
      return name + " = " + body + ";";
    case Syntax::Verilog:
      return "assign " + verilog_name(name) + " = " + body + ";";
    case Syntax::Latex:
      return latex_name(name) + " = " + body;
  }
  return body;
}

}  // namespace lcs::tool
