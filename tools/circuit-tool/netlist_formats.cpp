/*
 * Picks a netlist reader by file extension or by option name and hands the text to it; both
 * lookups give nothing for a word they don't know and leave the decision to the caller.
 */
#include "netlist_formats.h"

#include <cctype>
#include <filesystem>

namespace lcs::tool {

std::optional<NetlistFormat> netlist_format_of_file(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  // std::tolower is undefined for negative values, which a plain char beyond ASCII can be, hence
  // the cast to unsigned char first.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".bench") return NetlistFormat::Bench;
  if (ext == ".aag" || ext == ".aig") return NetlistFormat::Aiger;
  if (ext == ".blif") return NetlistFormat::Blif;
  return std::nullopt;
}

std::optional<NetlistFormat> netlist_format_named(const std::string& name) {
  if (name == "bench") return NetlistFormat::Bench;
  if (name == "aiger" || name == "aag" || name == "aig") return NetlistFormat::Aiger;
  if (name == "blif") return NetlistFormat::Blif;
  return std::nullopt;
}

bool parse_netlist(const std::string& text, NetlistFormat format, const NetlistReadOptions& options,
                   BenchNetlist* out, std::vector<FileProblem>* problems) {
  switch (format) {
    case NetlistFormat::Bench:
      return parse_bench(text, out, problems);
    case NetlistFormat::Aiger:
      return parse_aiger(text, options, out, problems);
    case NetlistFormat::Blif:
      return parse_blif(text, options, out, problems);
  }
  // Reached only when format holds a value outside the enumeration.
  return false;
}

}  // namespace lcs::tool
