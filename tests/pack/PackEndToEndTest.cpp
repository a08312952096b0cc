// Runs the built quorlin-pack as a user would.
#include "PackTestDir.h"

#include "content/fetch/DecryptorUtils.h"

#include <cstdio>
#include <sys/wait.h>
#include "tests/support/RunCommand.h"

using Korvo::Game::DecryptorUtils;
using Quorlin::Platform::Bytes;

namespace {


using Outcome = QuorlinTest::CommandResult;

// Standard output and error together: the tool's messages are checked.
Outcome RunPack(const std::vector<std::string>& args) {
    // Commands run as a separate process, so a test sees only the exit status, the printed text
    // and the files left behind.
    return QuorlinTest::RunCommand(QUORLIN_PACK_EXE, args, QuorlinTest::StandardError::WithOutput);
}

class PackEndToEndTest : public PackTestDir {};

TEST_F(PackEndToEndTest, EncryptDecryptAndFailuresThroughTheExecutable) {
    // The bytes follow i * 13 + 1 modulo 256: they start 1, 14, 27 and wrap to 5 at i = 20 (261 -
    // 256), so a cut or zeroed result cannot compare equal.
    Bytes music(70000);
    for (std::size_t i = 0; i < music.size(); ++i)
        music[i] = static_cast<std::uint8_t>(i * 13 + 1);
    WriteFile("song.mp3", music);

    const Outcome encrypted = RunPack({"encrypt", Path("song.mp3").string(), Path("s-9.bpmd").string()});
    ASSERT_EQ(encrypted.status, 0) << encrypted.output;
    // The decryptor takes a name besides the bytes, so this shows that the executable sealed the
    // file under its output name and not under song.mp3.
    EXPECT_EQ(DecryptorUtils::Decryptor("s-9.bpmd", ReadFile("s-9.bpmd")), music);

    const Outcome decrypted = RunPack({"decrypt", Path("s-9.bpmd").string(), Path("back.mp3").string()});
    ASSERT_EQ(decrypted.status, 0) << decrypted.output;
    EXPECT_EQ(ReadFile("back.mp3"), music);

    // The bytes are good, but --name replaces s-9.bpmd as the key name, so the command must fail
    // without leaving a partial bad.mp3.
    const Outcome wrongName =
        RunPack({"decrypt", "--name", "s-10.bpmd", Path("s-9.bpmd").string(), Path("bad.mp3").string()});
    EXPECT_EQ(wrongName.status, 1);
    EXPECT_NE(wrongName.output.find("cannot decrypt"), std::string::npos) << wrongName.output;
    EXPECT_FALSE(std::filesystem::exists(Path("bad.mp3")));

    const Outcome missing = RunPack({"encrypt", Path("none.mp3").string(), Path("x.bpmd").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("none.mp3"), std::string::npos) << missing.output;

    // Status 2 marks a command line that cannot run, here one without IN and OUT; status 1 above
    // means a well-formed command failed.
    EXPECT_EQ(RunPack({"encrypt"}).status, 2);
    const Outcome help = RunPack({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("Usage: quorlin-pack"), std::string::npos);
}

} // namespace
