#include "files/circuit_file.h"

namespace lcs {

CircuitFileReadResult parse_circuit_file(const std::string&) {
  CircuitFileReadResult r;
  r.problems.push_back({0, "reading circuit files is not built yet"});
  return r;
}

std::string write_circuit_file(const CircuitModel&, const std::function<std::string(ButtonHandle)>&) {
  return {};
}

}  // namespace lcs
