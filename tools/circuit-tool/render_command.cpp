// render: the program's window for the circuit, drawn into a PNG picture.

#include <ostream>
#include <string>
#include <string_view>

#include "circuit/gate_kind.h"
#include "commands.h"
#include "compiled_eval.h"
#include "input_vector.h"
#include "loaders.h"
#include "tool_command.h"
#include "tool_text.h"

namespace lcs::tool {

// A const at namespace scope is local to its file unless declared extern, which lets other files
// link to this text. The margin limit and the tool names are repeated in the checks below, so
// change them together.
extern const char kRenderHelp[] =
    R"(Draws the program's main window for the circuit, with the program's own widgets (offscreen), and
saves it as a PNG picture: the canvas with its lines, the gates, lamps and line buttons, and the
toolbar, as the program shows the circuit right after Open. The picture is written whole or not
at all: when it cannot be written (a full disk, a file size limit) the exit status is 1, the
message says why, and a picture already at OUT.png stays as it was.

  --inputs BITS  show run mode: press Run, then the buttons of the input lines whose character in
                 BITS is 1 (one character 0 or 1 per input line, in line-number order); lines are
                 drawn in the colour of their value and lamps light
  --whole        make the window as large as the whole circuit instead of the program's 1300 x 660
  --crop MARGIN  keep only the part of the window the circuit covers (its lines, gates, lamps and
                 line buttons), with MARGIN pixels (0 to 200) round it
  --area X,Y,W,H keep only this rectangle of the window, in window pixels (not with --crop)
  --language NAME
                 draw the program in the language of data/language/NAME.txt
  --tool NAME    press Create and choose this palette button: not, or, nor, xor, and, nand, line
                 or lamp
  --data DIR     the program's data folder (default: data/ or ../share/logic-circuit-simulator/data
                 next to this program, else the one of the source tree it was built from)

Example:
  $ circuit-tool render --inputs 10101 c17.txt c17.png
)";

std::optional<int> palette_slot_named(std::string_view name) {
  // A name's place is its slot number, which render_circuit uses as an index into the palette, so
  // the order must be the palette's. The assert below pins only the last two places.
  static constexpr std::string_view kNames[kPaletteSlots] = {"not", "or",   "nor",  "xor",
                                                             "and", "nand", "line", "lamp"};
  static_assert(index_of(PaletteSlot::Line) == 6 && index_of(PaletteSlot::Lamp) == 7);
  for (int i = 0; i < kPaletteSlots; ++i)
    if (kNames[i] == name) return i;
  return std::nullopt;
}

// Checks the form of the options before the circuit is read; only the length of --inputs has to
// wait, as it depends on the circuit. The two positional arguments are read unchecked, so the
// caller must have made sure of them.
int render_command(const Args& a, std::istream& /*in*/, std::ostream& /*out*/, std::ostream& err) {
  RenderOptions o;
  o.circuit = a.positional[0];
  o.png = a.positional[1];
  if (a.options.count("--inputs")) o.inputs = a.options.at("--inputs");
  if (a.options.count("--data")) o.data_dir = a.options.at("--data");
  o.whole = a.options.count("--whole") > 0;
  auto usage = [&](const std::string& why) {
    err << "circuit-tool render: " << why
        << "\nRun \"circuit-tool render --help\" for its usage.\n";
    return kUsage;
  };
  // Digits only, so signs and spaces are refused; at most six of them keeps the value to 999999,
  // which std::stoi takes without throwing.
  auto whole_number = [](const std::string& v, int* n) {
    if (v.empty() || v.size() > 6 || v.find_first_not_of("0123456789") != std::string::npos)
      return false;
    *n = std::stoi(v);
    return true;
  };
  if (a.options.count("--crop")) {
    int margin = 0;
    if (!whole_number(a.options.at("--crop"), &margin) || margin > 200)
      return usage("--crop needs a margin of 0 to 200 pixels");
    o.crop_margin = margin;
  }
  if (a.options.count("--area")) {
    // Relies on the --crop block having run first. A margin of 0 still counts as given.
    if (o.crop_margin) return usage("--crop and --area cannot be given together");
    std::array<int, 4> r{};
    std::string v = a.options.at("--area");
    size_t at = 0;
    bool good = true;
    for (int i = 0; i < 4 && good; ++i) {
      // The fourth field runs to the end of the text, so a fifth number's comma lands in it and
      // fails the digit test. For 10,20,300,40 the fields end at 2, 5, 9 and 12, leaving at = 13,
      // one past the size.
      const size_t comma = i < 3 ? v.find(',', at) : v.size();
      good = comma != std::string::npos && whole_number(v.substr(at, comma - at), &r[i]);
      at = comma + 1;
    }
    if (!good || at != v.size() + 1 || r[2] == 0 || r[3] == 0)
      return usage("--area needs X,Y,W,H: four whole numbers, the width and height not 0");
    o.area = r;
  }
  if (a.options.count("--language")) {
    o.language = a.options.at("--language");
    // The name becomes part of a path in the language folder, so separators and a leading dot are
    // refused. An empty name must stop here, since render_circuit takes it as no language given.
    if (o.language.empty() || o.language.find('/') != std::string::npos ||
        o.language.find('\\') != std::string::npos || o.language[0] == '.')
      return usage("--language needs the name of a language file, such as Deutsch");
  }
  if (a.options.count("--tool")) {
    o.tool = palette_slot_named(a.options.at("--tool"));
    if (!o.tool) return usage("--tool needs one of not, or, nor, xor, and, nand, line, lamp");
  }
  CircuitModel m;
  if (!load_circuit(o.circuit, &m, err)) return kProblem;
  if (o.inputs) {
    // Compiled only to learn the input lines. The parsed bits are dropped: render_circuit reads
    // the characters of o.inputs itself, one per input line, so their number must be settled here.
    CompiledCircuit c = compile(m);
    std::vector<std::uint8_t> bits;
    if (!parse_bits(*o.inputs, c.input_lines.size(), &bits)) {
      err << "circuit-tool render: --inputs needs " << count(c.input_lines.size(), "character")
          << " 0 or 1 (input lines " << line_list(c.input_lines) << ")\n";
      return kUsage;
    }
  }
  // The model goes along so that render_circuit can compare it with what the window loads from the
  // same file.
  return render_circuit(o, m, err);
}

}  // namespace lcs::tool
