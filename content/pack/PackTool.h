#pragma once
// The command-line frame of quorlin-pack: a table of commands, each with its own arguments,
// options and help. Commands are added to the table, so a new one needs no change here.
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace Quorlin::Pack {

// A command line after parsing against one command's declaration.
struct PackArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options; // "--name" -> value, for options that take one
    std::vector<std::string> flags;             // options without a value that were given

    bool HasFlag(const std::string& flag) const;
    const std::string* Option(const std::string& option) const;
};

struct PackCommand {
    std::string name;
    std::string synopsis;                  // "IN OUT [--name NAME]"
    std::string summary;                   // one line for the overview
    std::string help;                      // the full text of "<command> --help"
    std::vector<std::string> positionals;  // names of the required positional arguments
    std::vector<std::string> valueOptions; // options taking a value, e.g. "--name"
    std::vector<std::string> flagOptions;  // options without a value
    // Returns the exit status. May throw PackError (status 1) or UsageError (status 2).
    std::function<int(const PackArgs& args, std::ostream& out, std::ostream& err)> run;
};

class PackTool {
public:
    static constexpr int ExitOk = 0;
    static constexpr int ExitFailure = 1;
    static constexpr int ExitUsage = 2;

    // A tool with the built-in commands (encrypt, decrypt, validate, synth, catalogue).
    PackTool();

    void AddCommand(PackCommand command);

    // args excludes the program name. Never throws: errors become a message on `err` and a
    // non-zero status.
    int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) const;

    void PrintUsage(std::ostream& out) const;

private:
    PackArgs Parse(const PackCommand& command, const std::vector<std::string>& args) const;

    std::vector<PackCommand> _commands;
};

} // namespace Quorlin::Pack
