#pragma once
// The commands on a circuit's algebra: `expr` (minimal sums of products or products of sums),
// `synth` (a drawn circuit from a table or expressions) and `kmap` (Karnaugh maps). Each takes the
// arguments after its name and returns the exit status: 0 done, 1 a source that cannot be used,
// 2 a wrong command line, 3 (expr) a form not proved minimal in time, printed all the same.

#include <iosfwd>
#include <string>
#include <vector>

namespace lcs::tool {

extern const char* const kExprHelp;
extern const char* const kSynthHelp;
extern const char* const kKmapHelp;

int run_expr(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int run_synth(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int run_kmap(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace lcs::tool
