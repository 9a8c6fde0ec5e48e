// circuit-tool's dispatch: the command line to its command's row (command_table.cpp), help, and
// the coreutils rule that output which did not reach its file is a failure.

#include "commands.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <ostream>
#include <stdexcept>

#include "app/program_help.h"
#include "help_text.h"
#include "text/text_file.h"
#include "tool_command.h"

namespace lcs::tool {

namespace {

// The command of the command line (its first argument), or nullptr when there is none.
const ToolCommand* command_of(const std::vector<std::string>& args) {
  return args.empty() ? nullptr : find_tool_command(args[0]);
}

int dispatch(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err) {
  if (args.empty()) {
    err << tool_overview();
    return kUsage;
  }
  const std::string& cmd = args[0];
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    if (args.size() > 1) {
      if (const ToolCommand* c = find_tool_command(args[1])) {
        out << command_help(*c);
        return kOk;
      }
    }
    out << tool_overview() << "\n" << lcs::kLicenceNotice;
    return kOk;
  }
  const ToolCommand* c = find_tool_command(cmd);
  if (!c) {
    err << "circuit-tool: unknown command '" << escape_for_terminal(cmd) << "'\n\n"
        << tool_overview();
    return kUsage;
  }
  std::vector<std::string> rest(args.begin() + 1, args.end());
  for (const std::string& s : rest) {
    if (s == "--") break;
    if (s == "--help" || s == "-h") {
      out << command_help(*c);
      return kOk;
    }
  }
  Args a;
  if (!parse_args(c->name, c->synopsis, rest, &a, err)) return kUsage;
  return c->run(a, in, out, err);
}

}  // namespace

int run_guarded(const std::vector<std::string>& args, std::ostream& err,
                const std::function<int()>& body) {
  // Whatever ends a command early must not end circuit-tool with "terminate called" and a core
  // dump: a script reads an exit status, and a yes/no command must never pass for an answer.
  const auto failed = [&](const char* what, const char* detail) {
    err << "circuit-tool: " << what;
    if (detail && *detail) err << ": " << escape_for_terminal(detail);
    err << '\n';
    const ToolCommand* c = command_of(args);
    return c && c->answers ? kCannotAnswer : kProblem;
  };
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return failed("out of memory", nullptr);
  } catch (const std::exception& e) {
    return failed("internal error", e.what());
  }
}

int run_tool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err) {
  errno = 0;
  int status = run_guarded(args, err, [&] { return dispatch(args, in, out, err); });
  // As coreutils do: output that did not reach its file is a failure, whatever came before (a
  // full disk, a closed standard output, a file size limit).
  out.flush();
  if (!out) {
    const int e = errno;
    err << "circuit-tool: cannot write the output";
    if (e != 0) err << ": " << std::strerror(e);
    err << '\n';
    const ToolCommand* c = command_of(args);
    const bool answers = c && c->answers;
    if (status == kOk || answers) status = answers ? kCannotAnswer : kProblem;
  }
  return status;
}

}  // namespace lcs::tool
