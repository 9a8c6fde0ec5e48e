// render: the program's window for the circuit, drawn into a PNG picture.

#include <ostream>

#include "commands.h"
#include "compiled_eval.h"
#include "input_vector.h"
#include "loaders.h"
#include "tool_command.h"
#include "tool_text.h"

namespace lcs::tool {

extern const char kRenderHelp[] =
    R"(Draws the program's main window for the circuit, with the program's own widgets (offscreen), and
saves it as a PNG picture: the canvas with its lines, the gates, lamps and line buttons, and the
toolbar, as the program shows the circuit right after Open.

  --inputs BITS  show run mode: press Run, then the buttons of the input lines whose character in
                 BITS is 1 (one character 0 or 1 per input line, in line-number order); lines are
                 drawn in the colour of their value and lamps light
  --whole        make the window as large as the whole circuit instead of the program's 1300 x 660
  --data DIR     the program's data folder (default: data/ or ../share/logic-circuit-simulator/data
                 next to this program, else the one of the source tree it was built from)

Example:
  $ circuit-tool render --inputs 10101 c17.txt c17.png
)";

int render_command(const Args& a, std::istream& /*in*/, std::ostream& /*out*/, std::ostream& err) {
  RenderOptions o;
  o.circuit = a.positional[0];
  o.png = a.positional[1];
  if (a.options.count("--inputs")) o.inputs = a.options.at("--inputs");
  if (a.options.count("--data")) o.data_dir = a.options.at("--data");
  o.whole = a.options.count("--whole") > 0;
  CircuitModel m;
  if (!load_circuit(o.circuit, &m, err)) return kProblem;
  if (o.inputs) {
    CompiledCircuit c = compile(m);
    std::vector<std::uint8_t> bits;
    if (!parse_bits(*o.inputs, c.input_lines.size(), &bits)) {
      err << "circuit-tool render: --inputs needs " << count(c.input_lines.size(), "character")
          << " 0 or 1 (input lines " << line_list(c.input_lines) << ")\n";
      return kUsage;
    }
  }
  return render_circuit(o, m, err);
}

}  // namespace lcs::tool
