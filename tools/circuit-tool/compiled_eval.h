#pragma once
// Evaluation for the command-line tool: the values run mode shows, computed fast.
//
// A circuit without feedback settles in every evaluation, whatever values it starts from, so its
// computing gates (every input and the output connected) are put once into an order in which
// each gate follows the gates that feed it; one sweep in that order then gives exactly the values
// of the evaluation passes, for one input vector or for 64 at once (one per bit of a word).
// Circuits with feedback are evaluated with the core's passes.

#include <cstdint>
#include <string>
#include <vector>

#include "circuit/model.h"

namespace lcs::tool {

struct CompiledCircuit {
  struct Op {
    GateKind kind;
    int in1, in2, out;  // 0-based line indices; in2 unused for NOT
  };
  std::vector<int> input_lines;  // line numbers with a line button record, in the chosen order
  std::vector<int> lamps;        // numbers of the live lamps, in the chosen order
  std::vector<int> lamp_lines;   // their line numbers (0: not connected)
  bool feedback = false;
  int feedback_line = 0;  // with feedback: a line on a loop
  std::vector<Op> order;  // without feedback: the computing gates, each after its drivers
};

// How a circuit's inputs and lamps are matched to a vector's places, a table's columns or another
// circuit's inputs and outputs. By number: input lines in line-number order and lamps in
// lamp-number order, as they were created (which no one can see on screen). By position: as the
// student sees them, input lines top to bottom by their line button's place on the rail, lamps
// top to bottom and then left to right; places that tie keep the order by number.
enum class Order { Number, Position };

// `input_lines` and `lamps` (with `lamp_lines`) come in `order`.
CompiledCircuit compile(const CircuitModel& m, Order order = Order::Number);

// Input vectors applied one after another, as run mode shows them: start from the freshly opened
// circuit (every value 0), press Run (one evaluation), then for each vector press the buttons of
// the inputs whose value differs, in the order of the vector's places (line-number order unless
// the inputs are matched by position), with an evaluation after each press.
class VectorRun {
 public:
  explicit VectorRun(const CircuitModel& m, Order order = Order::Number);
  // Back to the freshly opened circuit, with Run pressed.
  void restart();
  const CompiledCircuit& circuit() const { return c_; }
  // One 0/1 per input line.
  void apply(const std::vector<std::uint8_t>& bits);
  const std::vector<int>& values() const { return m_.line_z; }
  // 0/1 for each live lamp (0 when it is not connected).
  void lamp_values(std::string* out) const;

 private:
  void evaluate_once();
  CircuitModel m_;
  CompiledCircuit c_;
};

// 64 input vectors at once, each from the freshly opened circuit (only without feedback): word
// bit r of input i is input i's value in vector r. Fills lamp words.
void evaluate_words(const CompiledCircuit& c, size_t lines,
                    const std::vector<std::uint64_t>& inputs, std::vector<std::uint64_t>* scratch,
                    std::vector<std::uint64_t>* lamps);

// Up to 512 input vectors of a circuit without feedback evaluated together, one per bit of eight
// words per line: gives the values each vector alone would give, which without feedback are
// those of run mode whatever came before.
// The widest registers the batch sweep and the input packing may use: the processor's widest by
// default. Narrower ones give the same values; choosing them lets each path be checked on a
// processor that has the wider ones.
enum class SweepRegisters { Words = 0, Avx2 = 1, Avx512 = 2 };
void limit_sweep_registers(SweepRegisters widest);

class VectorBatch {
 public:
  static constexpr size_t kWords = 8;
  static constexpr size_t kCapacity = 64 * kWords;
  VectorBatch(const CompiledCircuit& c, size_t lines);
  size_t size() const { return count_; }
  bool full() const { return count_ == kCapacity; }
  // One 0/1 per input line.
  void add(const std::vector<std::uint8_t>& bits);
  // One character '0' or '1' per input line (the caller has checked them).
  void add(const char* chars);
  // The same, when each of the characters is '0' or '1'; else adds nothing and says so.
  bool add_if_vector(const char* chars);
  // Evaluates the vectors added since the last clear().
  void evaluate();
  void clear();
  // After evaluate(): vector v's value of live lamp j (in lamp order) and of line k (1-based).
  bool lamp(size_t v, size_t j) const { return c_.lamp_lines[j] && line(v, c_.lamp_lines[j]); }
  bool line(size_t v, int k) const {
    return (z_[(static_cast<size_t>(k) - 1) * kWords + v / 64] >> (v % 64)) & 1;
  }
  // After evaluate(): appends one row per vector, as eval prints it: its lamp values (or, with
  // all_lines, the value of every line) as '0' and '1', then a line break.
  void append_rows(bool all_lines, std::string* out) const;

 private:
  void transpose_inputs();

  const CompiledCircuit& c_;
  size_t lines_;
  size_t groups_;  // input lines in groups of 8
  size_t count_ = 0;
  // Vector v's inputs 8g .. 8g + 7 as the bits of byte g * kCapacity + v, as added; turned into
  // words (bit v % 64 of word v / 64 of each input) when evaluated.
  std::vector<std::uint8_t> packed_;
  std::vector<std::uint64_t> z_;
};

}  // namespace lcs::tool
