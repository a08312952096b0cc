/*
 * Runs the content tool's command line: the first argument picks a command by name, the rest is
 * parsed against what that command declares, and its function gets the parsed arguments and both
 * streams. Commands are plain data with a callback, so usage, help and parsing work alike for
 * each. Errors are thrown by the parser or the command and become messages and exit statuses in
 * one place, Run.
 */
#include "content/pack/PackTool.h"

#include "content/pack/PackCatalogue.h"
#include "content/pack/PackChart.h"
#include "content/pack/PackCrypt.h"
#include "content/pack/PackError.h"
#include "content/pack/PackHouseAds.h"
#include "content/pack/PackSynth.h"
#include "content/pack/PackValidate.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace Quorlin::Pack {
namespace {

constexpr const char* Program = "quorlin-pack";

bool Contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool IsHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

// Keeps an absent name apart from an empty one, which ChooseName refuses.
std::optional<std::string> NameOption(const PackArgs& args) {
    if (const std::string* name = args.Option("--name")) return *name;
    return std::nullopt;
}

PackCommand EncryptCommand() {
    PackCommand c;
    c.name = "encrypt";
    c.synopsis = "IN OUT [--name NAME]";
    c.summary = "encrypt a beatmap or music file into a content file";
    c.help = "Encrypts the plain file IN (beatmap JSON or MP3) into the content file OUT.\n"
             "The key comes from a file name: NAME if given, otherwise OUT's file name with its\n"
             "extension. The game derives it from the last segment of the file's URL, so serve\n"
             "the file under that name.\n";
    c.positionals = {"IN", "OUT"};
    c.valueOptions = {"--name"};
    // Indexing the positionals is sound because Parse has already matched their number to the two
    // declared above.
    c.run = [](const PackArgs& args, std::ostream& out, std::ostream&) {
        const auto r = EncryptFile(args.positional[0], args.positional[1], NameOption(args));
        out << "encrypted " << args.positional[0] << " -> " << args.positional[1] << " (" << r.outputBytes
            << " bytes, key name '" << r.keyName << "')\n";
        return PackTool::ExitOk;
    };
    return c;
}

PackCommand DecryptCommand() {
    PackCommand c;
    c.name = "decrypt";
    c.synopsis = "IN OUT [--name NAME]";
    c.summary = "decrypt a content file back into its plain file";
    c.help = "Decrypts the content file IN into the plain file OUT.\n"
             "The key comes from a file name: NAME if given, otherwise IN's file name with its\n"
             "extension. A wrong name or damaged data fail with an error and write nothing.\n";
    c.positionals = {"IN", "OUT"};
    c.valueOptions = {"--name"};
    c.run = [](const PackArgs& args, std::ostream& out, std::ostream&) {
        const auto r = DecryptFile(args.positional[0], args.positional[1], NameOption(args));
        out << "decrypted " << args.positional[0] << " -> " << args.positional[1] << " (" << r.outputBytes
            << " bytes, key name '" << r.keyName << "')\n";
        return PackTool::ExitOk;
    };
    return c;
}

// Adds no line break at the end, so a command's help text must bring its own.
void PrintCommandHelp(const PackCommand& c, std::ostream& out) {
    out << "Usage: " << Program << " " << c.name << " " << c.synopsis << "\n\n" << c.help;
}

} // namespace

bool PackArgs::HasFlag(const std::string& flag) const {
    return Contains(flags, flag);
}

// Null means the option was not given; an empty string means it was given without text. The
// pointer refers into this object, so it must not outlive it.
const std::string* PackArgs::Option(const std::string& option) const {
    auto it = options.find(option);
    return it == options.end() ? nullptr : &it->second;
}

// The order here is the order of the usage list.
PackTool::PackTool() {
    AddCommand(EncryptCommand());
    AddCommand(DecryptCommand());
    AddCommand(ValidateCommand());
    AddCommand(SynthCommand());
    AddCommand(CatalogueCommand());
    AddCommand(ChartCommand());
    AddCommand(HouseAdsCommand());
}

// A command with a known name replaces the earlier one and moves to the end, so names stay unique.
// The comparison refers to the parameter, so it must be done before the move.
void PackTool::AddCommand(PackCommand command) {
    auto same = [&](const PackCommand& c) { return c.name == command.name; };
    _commands.erase(std::remove_if(_commands.begin(), _commands.end(), same), _commands.end());
    _commands.push_back(std::move(command));
}

void PackTool::PrintUsage(std::ostream& out) const {
    out << "Usage: " << Program << " <command> [arguments]\n\n"
        << "The content tool of Quorlin.\n\nCommands:\n";
    for (const auto& c : _commands) {
        out << "  " << c.name << " " << c.synopsis << "\n      " << c.summary << "\n";
    }
    out << "\nRun '" << Program << " <command> --help' for the details of one command.\n";
}

// Sorts arguments into positionals, flags and options with a value, which may come in any order,
// then checks the number of positionals.
PackArgs PackTool::Parse(const PackCommand& command, const std::vector<std::string>& args) const {
    PackArgs parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument and a lone "-" count as positionals; the length test also guards the
        // look at the first character.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Only the first '=' splits: "--title=My=Song" gives "--title" and "My=Song". Without one,
        // substr takes the whole argument.
        const std::size_t eq = arg.find('=');
        const std::string option = arg.substr(0, eq);
        if (Contains(command.valueOptions, option)) {
            if (parsed.options.count(option) != 0) {
                throw UsageError(option + " given more than once");
            }
            if (eq != std::string::npos) {
                parsed.options[option] = arg.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                // The next argument is taken as it stands, even when it starts with '-': "--title
                // --artist" makes "--artist" the title.
                parsed.options[option] = args[++i];
            } else {
                throw UsageError(option + " needs a value");
            }
        } else if (Contains(command.flagOptions, option) && eq == std::string::npos) {
            parsed.flags.push_back(option);
        } else {
            throw UsageError("unknown option '" + arg + "' for " + command.name);
        }
    }
    // The count given is also the index of the first one missing: with only IN given to encrypt,
    // index 1 names OUT. For a surplus, the declared count is the index of the first extra
    // argument.
    if (parsed.positional.size() < command.positionals.size()) {
        throw UsageError(command.name + " needs " + command.positionals[parsed.positional.size()]);
    }
    if (parsed.positional.size() > command.positionals.size()) {
        throw UsageError("unexpected argument '" + parsed.positional[command.positionals.size()] + "' for " +
                         command.name);
    }
    return parsed;
}

int PackTool::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) const {
    // Usage goes to the error stream with a failing status when no command is given, but to the
    // output stream with success when it was asked for.
    if (args.empty()) {
        PrintUsage(err);
        return ExitUsage;
    }
    if (IsHelp(args[0]) || args[0] == "help") {
        PrintUsage(out);
        return ExitOk;
    }
    auto it = std::find_if(_commands.begin(), _commands.end(), [&](const PackCommand& c) { return c.name == args[0]; });
    if (it == _commands.end()) {
        err << Program << ": unknown command '" << args[0] << "'\n\n";
        PrintUsage(err);
        return ExitUsage;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // Help wins over everything else on the line, before "--".
    for (const auto& arg : rest) {
        // Anything after "--" is a positional, so a file named "--help" can still be passed.
        if (arg == "--") break;
        if (IsHelp(arg)) {
            PrintCommandHelp(*it, out);
            return ExitOk;
        }
    }
    try {
        // Parsing happens inside the try, so a usage error from the parser and one thrown by the
        // command itself end the same way.
        return it->run(Parse(*it, rest), out, err);
    } catch (const UsageError& e) {
        err << Program << " " << it->name << ": " << e.what() << "\n"
            << "Usage: " << Program << " " << it->name << " " << it->synopsis << "\n";
        return ExitUsage;
    } catch (const std::exception& e) {
        err << Program << " " << it->name << ": " << e.what() << "\n";
        return ExitFailure;
    }
}

} // namespace Quorlin::Pack
