#pragma once
// The tagged circuit file: writer and reader, text in and text out, no widgets.
// The format is written down in doc/circuit-file-format.md.

#include <functional>
#include <string>
#include <vector>

#include "circuit/model.h"

namespace lcs {

// In a model returned by the reader, every live gate, lamp and line button carries this handle;
// the caller creates the widgets and puts their real handles in place.
constexpr ButtonHandle kPendingButton = -1;

struct FileProblem {
  int row = 0;  // 1-based row of the file; 0 for the file as a whole
  std::string message;
};

struct CircuitFileReadResult {
  bool ok = false;
  bool has_begin = false;  // a row that is exactly "<begin>" was found
  CircuitModel model;      // the circuit as read; meaningful only when ok
  std::vector<FileProblem> problems;
};

// Reads a circuit file's whole text. Good files give ok == true and a model that satisfies the
// model invariants, with all values 0 and no line open.
CircuitFileReadResult parse_circuit_file(const std::string& text);

// Writes the model as a circuit file, rows joined by LF. button_id names a live button (a text
// with no "," and no line break, never "None").
std::string write_circuit_file(const CircuitModel& m,
                               const std::function<std::string(ButtonHandle)>& button_id);

}  // namespace lcs
