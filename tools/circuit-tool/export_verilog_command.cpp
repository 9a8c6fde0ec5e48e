// export-verilog: the circuit as a structural Verilog module.

#include <filesystem>
#include <ostream>

#include "loaders.h"
#include "text/text_file.h"
#include "tool_command.h"
#include "tool_text.h"
#include "verilog_export.h"

namespace lcs::tool {

// Loads a circuit file, settles the module name and writes the Verilog text that export_verilog
// builds. Each step that fails ends the command with a message on err and its own exit status, and
// out is touched only by the last step.
extern const char kExportVerilogHelp[] =
    R"(Prints a structural Verilog module of the circuit: one input port line<k> per input line k, one
output port lamp<n> per lamp n that is not erased, one primitive gate (not, or, nor, xor, and,
nand) per gate that has all its connections. A line that no gate drives, or whose gate lacks a
connection, is the constant 0, as in the program. The module name is NAME, or made from the file
name. A circuit with feedback is refused (exit status 1): its meaning in the program comes from
the fixed number of evaluation passes, which a combinational module cannot express.

Example:
  $ circuit-tool export-verilog c17.txt > c17.v && iverilog -o /dev/null c17.v
)";

int export_verilog_command(const Args& a, std::istream& /*in*/, std::ostream& out,
                           std::ostream& err) {
  const std::string& file = a.positional[0];
  CircuitModel m;
  if (!load_circuit(file, &m, err)) return kProblem;
  std::string module = a.options.count("--module")
                           ? a.options.at("--module")
                           : verilog_module_name(std::filesystem::path(file).stem().string());
  // A name is usable when verilog_module_name leaves it unchanged. The same test covers a name
  // given with --module and one made from the file name.
  if (module != verilog_module_name(module)) {
    err << "circuit-tool export-verilog: '" << escape_for_terminal(module)
        << "' is not a usable Verilog module name\n";
    return kUsage;
  }
  // The module is built in a string first, so a refused circuit leaves no partial text on the
  // output.
  std::string v, why;
  if (!export_verilog(
          m, module,
          "Exported by circuit-tool from " + std::filesystem::path(file).filename().string(), &v,
          &why)) {
    err << shown(file) << ": " << escape_for_terminal(why) << '\n';
    return kProblem;
  }
  out << v;
  return kOk;
}

}  // namespace lcs::tool
