// Feeds arbitrary bytes to the circuit file reader; a good file must also survive a write and a
// second read unchanged, and every accepted model must satisfy the model invariants.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "circuit/model.h"
#include "files/circuit_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  lcs::CircuitFileReadResult r = lcs::parse_circuit_file(text);
  if (!r.ok) return 0;
  std::string err;
  if (!lcs::check_invariants(r.model, &err)) abort();
  auto id = [](lcs::ButtonHandle) { return std::string("b"); };
  std::string written = lcs::write_circuit_file(r.model, id);
  lcs::CircuitFileReadResult again = lcs::parse_circuit_file(written);
  if (!again.ok) abort();
  if (lcs::write_circuit_file(again.model, id) != written) abort();
  return 0;
}
