/*
 * Checks which addresses may be opened and how they are handed on. The fixture installs a launcher
 * that only records argument vectors, so nothing is started there; the last test calls Spawn
 * directly and does start a program.
 */
#include "platform/core/UrlOpener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quorlin::Platform {
namespace {

class UrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The launcher is static state and this lambda captures the fixture, so TearDown must
        // clear it before the fixture is gone.
        UrlOpener::SetLauncher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        });
    }
    void TearDown() override { UrlOpener::SetLauncher({}); }
    std::vector<std::vector<std::string>> launched;
};

TEST_F(UrlOpenerTest, MailAndWebAddressesGoToTheOpenerAsOneArgument) {
    // The scheme counts in upper case too, and $(id), the backquotes and the semicolon must arrive
    // as plain characters.
    const std::string urls[] = {
        "mailto:feedback@quorlin.invalid?subject=feedback&body=%0A%0A",
        "https://quorlin.invalid/privacy",
        "HTTP://quorlin.invalid/terms?a=$(id)&b=`id`;rm",
    };
    for (const auto& url : urls) {
        launched.clear();
        EXPECT_TRUE(UrlOpener::Open(url)) << url;
        ASSERT_EQ(launched.size(), 1u);
        EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", url})) << "no shell, the address verbatim";
    }
}

TEST_F(UrlOpenerTest, OtherSchemesAndAddressesWithSpacesOrControlsAreRefused) {
    // The explicit length of 26 keeps the NUL and the x after it; without it the string would end
    // at the NUL and look like a valid address.
    const std::string urls[] = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "/usr/bin/xterm",
        "--help",
        "https:",
        "mailto:",
        "ftp://quorlin.invalid/x",
        "https://quorlin.invalid/a b",
        "https://quorlin.invalid/\n--version",
        std::string("https://quorlin.invalid/\0x", 26),
        "",
    };
    for (const auto& url : urls) {
        EXPECT_FALSE(UrlOpener::IsOpenable(url)) << url;
        EXPECT_FALSE(UrlOpener::Open(url)) << url;
    }
    EXPECT_TRUE(launched.empty());
}

TEST(UrlOpenerSpawnTest, TheRealLauncherStartsAProgramFromAnArgumentVector) {
    // A shell would split this at the semicolon and run false as well; as one argument it means
    // nothing to true.
    EXPECT_TRUE(UrlOpener::Spawn({"true", "https://quorlin.invalid/;false"}));
    EXPECT_FALSE(UrlOpener::Spawn({"quorlin-no-such-program-here"}));
    EXPECT_FALSE(UrlOpener::Spawn({}));
}

} // namespace
} // namespace Quorlin::Platform
