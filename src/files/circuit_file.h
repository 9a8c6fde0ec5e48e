#pragma once
// The tagged circuit file: writer and reader, text in and text out, no widgets.
// The format is written down in doc/circuit-file-format.md.

#include <functional>
#include <string>
#include <vector>

#include "circuit/model.h"
#include "text/text_file.h"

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
  bool has_begin = false;             // a row that is exactly "<begin>" was found
  bool has_end = false;               // reading stopped at "<end>"
  CircuitModel model;                 // the circuit as read; meaningful only when ok
  std::vector<FileProblem> problems;  // empty when ok; in row order, at most kMaxFileProblems
};

// The reader refuses coordinates beyond this many pixels either way.
constexpr int kCoordinateLimit = 1000000;

// The reader stops listing problems after this many; the last entry then says so (row 0).
constexpr size_t kMaxFileProblems = 100;

// Reads a circuit file's whole text. The whole file is checked before anything is trusted: a file
// is either read completely (ok == true, no problems) or refused with every problem found, each
// with its row. A good file gives a model that satisfies the model invariants, with every value
// 0, no line open, run mode off, and kPendingButton for every live gate, lamp and line button.
CircuitFileReadResult parse_circuit_file(const std::string& text);

// Writes the model as a circuit file, every row but "<end>" followed by row_break. button_id
// names a live button: a text with no "," and no line break, never "None". While a branch is
// drawn the line count written is the highest line number issued (line_N2), so the file always
// reads back with a count equal to its line rows.
std::string write_circuit_file(const CircuitModel& m,
                               const std::function<std::string(ButtonHandle)>& button_id,
                               const std::string& row_break = "\n");

// The same text given to sink in pieces of at most some tens of kilobytes (a button identifier
// longer than that is a piece of its own), so that writing a circuit costs a piece's memory and
// not the file's. False when the sink refused a piece; nothing more is given after that.
bool write_circuit_file(const CircuitModel& m,
                        const std::function<std::string(ButtonHandle)>& button_id,
                        const std::string& row_break, const TextSink& sink);

// Gives line k (0-based) of a circuit whose lines are kept apart from its model; the line it
// returns is read before the next call.
using LineSource = std::function<const Line&(size_t k)>;

// The streamed writer for a model whose lines come from `line`, asked for k = 0 .. line_count - 1
// in order, once each; m's own lines are not looked at.
bool write_circuit_file(const CircuitModel& m, size_t line_count, const LineSource& line,
                        const std::function<std::string(ButtonHandle)>& button_id,
                        const std::string& row_break, const TextSink& sink);

// The identifier the program's own files (Save, the recovery file) give a live button: it depends
// on the handle alone.
inline std::string button_file_id(ButtonHandle h) { return "button" + std::to_string(h); }

// Row `row` (1-based) of a file's text as the reader cuts it, or "" when there is none.
std::string row_of_text(const std::string& text, int row);

// "FILE:ROW: message" for each problem ("FILE: message" for row 0), one per line.
std::string format_file_problems(const std::string& file, const std::vector<FileProblem>& problems);

}  // namespace lcs
