/*
 * Drives the command-line tool inside the test process and checks the exit status, both message
 * streams and the files it leaves. Run expands "@" shorthands into scratch paths and hands the
 * arguments to one PackTool that lives as long as the test. Encrypted output is opened with the
 * game's decryptor as well as with the tool's own decrypt command, so the two must agree on how a
 * name selects the key. Failure cases also list the directory, to show that neither output nor
 * temporary files were left.
 */
#include "PackTestDir.h"

#include "content/fetch/DecryptorUtils.h"
#include "content/pack/PackTool.h"

#include <sstream>

using Korvo::Game::DecryptorUtils;
using Quorlin::Pack::PackTool;
using Quorlin::Platform::Bytes;
using Quorlin::Platform::ToBytes;

namespace {

class PackToolTest : public PackTestDir {
protected:
    // Takes the arguments by value because it rewrites them: "@s-7.bpm" becomes the full scratch
    // path, while options and plain words pass unchanged. Clearing the streams makes later checks
    // see this call alone.
    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        for (auto& a : args) {
            if (a.rfind("@", 0) == 0) a = Path(a.substr(1)).string(); // "@x" = the scratch file x
        }
        return tool.Run(args, out, err);
    }

    // Shared by all Run calls of a test, so a command added to it stays available for the calls
    // that follow.
    PackTool tool;
    std::ostringstream out, err;
    const Bytes beatmap = ToBytes(R"({"bpm":128,"actions":[]})");
};

TEST_F(PackToolTest, EncryptedFileDecryptsWithTheGamesDecryptorUnderItsName) {
    WriteFile("plain.json", beatmap);
    ASSERT_EQ(Run({"encrypt", "@plain.json", "@s-7.bpm"}), 0) << err.str();
    EXPECT_EQ(DecryptorUtils::Decryptor("s-7.bpm", ReadFile("s-7.bpm")), beatmap);
    EXPECT_NE(out.str().find("key name 's-7.bpm'"), std::string::npos) << out.str();
    // No temporary file is left beside the output.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"plain.json", "s-7.bpm"}));

    ASSERT_EQ(Run({"decrypt", "@s-7.bpm", "@back.json"}), 0) << err.str();
    EXPECT_EQ(ReadFile("back.json"), beatmap);
}

TEST_F(PackToolTest, NameOptionOverridesTheFileTheKeyComesFrom) {
    WriteFile("plain.mp3", Bytes(5000, 0xAB));
    // A name with non-ASCII bytes and a space must reach the key unchanged.
    const std::string name = "\xE6\x9B\xB2 1.bpmd";
    // The option stands after the file names here and before them in the decrypt call below; both
    // positions must work.
    ASSERT_EQ(Run({"encrypt", "@plain.mp3", "@out.bin", "--name", name}), 0) << err.str();
    EXPECT_EQ(DecryptorUtils::Decryptor(name, ReadFile("out.bin")), Bytes(5000, 0xAB));

    // Decrypting under the file's own name fails; with the name it works, in either spelling.
    EXPECT_EQ(Run({"decrypt", "@out.bin", "@a.mp3"}), PackTool::ExitFailure);
    ASSERT_EQ(Run({"decrypt", "--name=" + name, "@out.bin", "@a.mp3"}), 0) << err.str();
    EXPECT_EQ(ReadFile("a.mp3"), Bytes(5000, 0xAB));
}

TEST_F(PackToolTest, BadDataFailsCleanlyAndWritesNothing) {
    WriteFile("plain.json", beatmap);
    ASSERT_EQ(Run({"encrypt", "@plain.json", "@s-7.bpm"}), 0);
    // The copy has the same bytes under another name, which separates a wrong name from damaged
    // data.
    std::filesystem::copy_file(Path("s-7.bpm"), Path("s-8.bpm"));
    Bytes damaged = ReadFile("s-7.bpm");
    damaged.pop_back();
    WriteFile("cut.bpm", damaged);
    WriteFile("empty.bpm", {});

    for (const char* in : {"@s-8.bpm", "@cut.bpm", "@empty.bpm"}) {
        // With the right name given, only the intact copy may decrypt. The comparison covers both
        // outcomes: status 0 is expected for s-8.bpm and a failure for the cut and the empty file.
        EXPECT_EQ(Run({"decrypt", in, "@result.json", "--name", "s-7.bpm"}) == 0, std::string(in) == "@s-8.bpm")
            << in << err.str();
        // The successful round writes result.json; without this the later check that nothing was
        // written would find the old file. Removing a file that is not there is no error.
        std::filesystem::remove(Path("result.json"));
    }
    // Under its own (wrong) name the copy does not decrypt, and nothing is written.
    EXPECT_EQ(Run({"decrypt", "@s-8.bpm", "@result.json"}), PackTool::ExitFailure);
    EXPECT_NE(err.str().find("cannot decrypt"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("'s-8.bpm'"), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(Path("result.json")));
}

TEST_F(PackToolTest, FileProblemsFailWithTheFileNamed) {
    WriteFile("plain.json", beatmap);
    std::filesystem::create_directory(Path("sub"));
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The folder sub is tried on both sides, since a directory is neither readable as input nor
    // replaceable as output.
    const Case cases[] = {
        {{"encrypt", "@missing.json", "@x.bpm"}, "cannot read"},
        {{"decrypt", "@missing.bpm", "@x.json"}, "cannot read"},
        {{"encrypt", "@sub", "@x.bpm"}, "not a regular file"},
        {{"encrypt", "@plain.json", "@no-such-dir/x.bpm"}, "cannot write"},
        {{"encrypt", "@plain.json", "@sub"}, "cannot write"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.args), PackTool::ExitFailure) << c.args[1];
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"plain.json", "sub"}));
}

TEST_F(PackToolTest, CommandLineMistakesAreUsageErrors) {
    WriteFile("plain.json", beatmap);
    // Covers no command, an unknown one, too few and too many file names, a --name that lacks its
    // value, has an empty one or is repeated, and options the tool does not know.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"encrypt"},
        {"encrypt", "@plain.json"},
        {"encrypt", "@plain.json", "@a.bpm", "@b.bpm"},
        {"encrypt", "@plain.json", "@a.bpm", "--name"},
        {"encrypt", "@plain.json", "@a.bpm", "--name", ""},
        {"encrypt", "@plain.json", "@a.bpm", "--name", "x", "--name", "y"},
        {"encrypt", "@plain.json", "@a.bpm", "--key", "x"},
        {"decrypt", "@plain.json", "@a.bpm", "-v"},
    };
    for (const auto& args : cases) {
        // The first case has no arguments, so the label must not touch args[0] there.
        EXPECT_EQ(Run(args), PackTool::ExitUsage) << (args.empty() ? "" : args[0]);
        EXPECT_FALSE(err.str().empty());
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"plain.json"}));
}

TEST_F(PackToolTest, HelpGoesToStandardOutput) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out.str().find("encrypt IN OUT [--name NAME]"), std::string::npos);
    EXPECT_NE(out.str().find("decrypt IN OUT [--name NAME]"), std::string::npos);
    EXPECT_EQ(Run({"decrypt", "--help"}), 0);
    EXPECT_NE(out.str().find("Usage: quorlin-pack decrypt"), std::string::npos);
    EXPECT_TRUE(err.str().empty());
}

TEST_F(PackToolTest, DoubleDashLetsFileNamesStartWithADash) {
    WriteFile("-plain.json", beatmap);
    const auto previous = std::filesystem::current_path();
    // A full scratch path would never start with a dash, so the test has to use relative names
    // from inside the directory.
    std::filesystem::current_path(dir);
    const int status = Run({"encrypt", "--", "-plain.json", "-s.bpm"});
    // Restored before the assertion, because a failing ASSERT leaves the function at once and
    // later tests would run in a directory that has been removed.
    std::filesystem::current_path(previous);
    ASSERT_EQ(status, 0) << err.str();
    EXPECT_EQ(DecryptorUtils::Decryptor("-s.bpm", ReadFile("-s.bpm")), beatmap);
}

TEST_F(PackToolTest, CommandsCanBeAddedToTheTable) {
    Quorlin::Pack::PackCommand hello;
    hello.name = "hello";
    hello.synopsis = "WHO";
    hello.summary = "greet";
    // The declared list sets how many file names or words the command needs. The handler can only
    // return 0, so the usage status at the end comes from the tool's own check.
    hello.positionals = {"WHO"};
    hello.run = [](const Quorlin::Pack::PackArgs& a, std::ostream& o, std::ostream&) {
        o << "hi " << a.positional[0];
        return 0;
    };
    tool.AddCommand(hello);
    EXPECT_EQ(Run({"hello", "you"}), 0);
    EXPECT_EQ(out.str(), "hi you");
    EXPECT_EQ(Run({"hello"}), PackTool::ExitUsage);
}

} // namespace
