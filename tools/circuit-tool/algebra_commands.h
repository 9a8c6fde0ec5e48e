#pragma once
// The commands on a circuit's algebra: `expr` (minimal sums of products or products of sums),
// `synth` (a drawn circuit from a table or expressions) and `kmap` (Karnaugh maps), rows of the
// command table (see tool_command.h). `expr` exits with 3 when a form is printed that could not be
// proved minimal in time.

#include <iosfwd>

#include "arguments.h"

namespace lcs::tool {

extern const char kExprHelp[], kSynthHelp[], kKmapHelp[];

int expr_command(const Args& a, std::istream& in, std::ostream& out, std::ostream& err);
int synth_command(const Args& a, std::istream& in, std::ostream& out, std::ostream& err);
int kmap_command(const Args& a, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace lcs::tool
