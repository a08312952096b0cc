/*
 * Checks how ServerOptions::Parse turns an argument vector and an environment lookup into a
 * config, a help flag or an error text. Each test passes the arguments without a program name and
 * a lookup built by Env, so the values a case depends on stand in the test itself. A refused
 * command line shows up as a non-empty error in the returned object, which is why the positive
 * tests assert an empty error before they read the config.
 */
#include "server/ServerOptions.h"

#include <gtest/gtest.h>

#include <map>

using Quorlin::Server::ServerOptions;

namespace {

// Stands in for the process environment. A name that is not in the map gives an empty string, so
// to Parse an unset variable and one set to nothing look the same.
std::function<std::string(const char*)> Env(std::map<std::string, std::string> values) {
    // The map is captured by value because the returned function outlives the parameter.
    return [values](const char* name) {
        auto it = values.find(name);
        return it == values.end() ? std::string{} : it->second;
    };
}

} // namespace

TEST(ServerOptions, DefaultsListenOnLoopbackWithAFreePort) {
    const auto o = ServerOptions::Parse({}, Env({{"HOME", "/home/p"}}));
    EXPECT_TRUE(o.error.empty());
    EXPECT_EQ(o.config.host, "127.0.0.1");
    // Port 0 leaves the choice to the system at bind time, so the real port is known only once the
    // server listens.
    EXPECT_EQ(o.config.port, 0);
    EXPECT_EQ(o.config.databasePath, "/home/p/.local/share/quorlin-server/quorlin-server.db");
    EXPECT_EQ(o.config.signatureConstant, Korvo::Netwrok::RequestSignature::kDefaultSignatureConstant);
    // XDG_DATA_HOME takes the place of HOME's .local/share, and no HOME is needed then.
    EXPECT_EQ(ServerOptions::Parse({}, Env({{"XDG_DATA_HOME", "/d"}})).config.databasePath,
              "/d/quorlin-server/quorlin-server.db");
}

TEST(ServerOptions, ReadsEveryOptionInBothSpellings) {
    // Both "--name value" and "--name=value" are mixed on one line. "-42" checks that a value may
    // start with a dash without being taken for the next option.
    const auto o = ServerOptions::Parse({"--host", "::1", "--port=8080", "--content", "c", "--db=x.db", "--sign-key",
                                         "-42", "--public-url", "http://h:1/", "--ad-salt=abcdefghi"},
                                        Env({}));
    ASSERT_TRUE(o.error.empty()) << o.error;
    EXPECT_EQ(o.config.host, "::1");
    EXPECT_EQ(o.config.port, 8080);
    EXPECT_EQ(o.config.contentDir, "c");
    EXPECT_EQ(o.config.databasePath, "x.db");
    EXPECT_EQ(o.config.signatureConstant, -42);
    EXPECT_EQ(o.config.publicUrl, "http://h:1");
    EXPECT_EQ(o.config.adUnits.salt, "abcdefghi");
}

TEST(ServerOptions, TheCommandLineWinsOverTheEnvironment) {
    const auto env = Env({{"QUORLIN_SIGN_KEY", "7"}, {"QUORLIN_AD_SALT", "fromenv12"}});
    EXPECT_EQ(ServerOptions::Parse({}, env).config.signatureConstant, 7);
    EXPECT_EQ(ServerOptions::Parse({}, env).config.adUnits.salt, "fromenv12");
    EXPECT_EQ(ServerOptions::Parse({"--sign-key", "8"}, env).config.signatureConstant, 8);
}

TEST(ServerOptions, WrongCommandLinesSayWhy) {
    // 65536 is one above the largest TCP port, "--port" lacks its value, and the number of twenty
    // nines does not fit in 64 bits. The last two rows show that an empty value is an error in
    // either spelling.
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "65536"},
        {"--port", "x"},
        {"--port"},
        {"--bogus"},
        {"--sign-key", "1.5"},
        {"--sign-key", "99999999999999999999"},
        {"--host", ""},
        {"--db="},
    };
    for (const auto& args : cases) {
        EXPECT_FALSE(ServerOptions::Parse(args, Env({})).error.empty()) << args[0];
    }
    // Asking for help does not hide a mistake made earlier on the same line.
    EXPECT_TRUE(ServerOptions::Parse({"--port", "x", "--help"}, Env({})).error.size() > 0);
    EXPECT_TRUE(ServerOptions::Parse({"--help"}, Env({})).help);
}

TEST(ServerOptions, ReadsTheLimitsAndRefusesNonsense) {
    const auto o = ServerOptions::Parse({"--idle-timeout-ms", "100", "--header-timeout-ms=200", "--body-timeout-ms",
                                         "300", "--max-connections", "40", "--max-client-connections", "4"},
                                        Env({}));
    ASSERT_TRUE(o.error.empty()) << o.error;
    EXPECT_EQ(o.config.limits.idleTimeoutMs, 100);
    EXPECT_EQ(o.config.limits.headerTimeoutMs, 200);
    EXPECT_EQ(o.config.limits.bodyTimeoutMs, 300);
    EXPECT_EQ(o.config.limits.maxConnections, 40u);
    EXPECT_EQ(o.config.limits.maxConnectionsPerClient, 4u);
    // The last value is one millisecond more than an hour (3600000).
    for (const char* bad : {"0", "-1", "x", "3600001"})
        EXPECT_FALSE(ServerOptions::Parse({"--header-timeout-ms", bad}, Env({})).error.empty()) << bad;
}

TEST(ServerOptions, ReadsTheVerificationSettingsAndRefusesNonsense) {
    const auto o = ServerOptions::Parse({"--verifier", "bin/quorlin-verify", "--verify-workers", "3", "--verify-queue=9",
                                         "--verify-timeout-ms", "1500", "--verify-memory-mb", "512"},
                                        Env({}));
    ASSERT_TRUE(o.error.empty()) << o.error;
    EXPECT_EQ(o.config.verifierPath, "bin/quorlin-verify");
    EXPECT_EQ(o.config.verifyWorkers, 3u);
    EXPECT_EQ(o.config.verifyQueueCapacity, 9u);
    EXPECT_EQ(o.config.verifyTimeoutMs, 1500);
    // Megabytes become bytes by a shift of 20: 512 gives 536870912.
    EXPECT_EQ(o.config.verifyMemoryBytes, 512ull << 20);
    const auto defaults = ServerOptions::Parse({}, Env({}));
    EXPECT_TRUE(defaults.config.verifierPath.empty()) << "beside the server";
    // 0 stands for "not set" in the config, yet an explicit 0 is refused below.
    EXPECT_EQ(defaults.config.verifyWorkers, 0u) << "min(4, cores)";
    for (const char* bad : {"0", "-1", "x"})
        EXPECT_FALSE(ServerOptions::Parse({"--verify-workers", bad}, Env({})).error.empty()) << bad;
    EXPECT_FALSE(ServerOptions::Parse({"--verifier", ""}, Env({})).error.empty());
}

TEST(ServerOptions, ReadsTheHouseAdNetworkAndRefusesNonsense) {
    // The values sit on the edges of their ranges: a rate of exactly 1, the largest unsigned
    // 64-bit seed, and a countdown of 0, which is accepted here while a header time-out of 0 is
    // not.
    const auto o =
        ServerOptions::Parse({"--ad-fill-rate", "0.25", "--ad-fail-rate=1", "--ad-seed", "18446744073709551615",
                              "--ad-countdown-ms", "0", "--max-device-ad-requests-per-day=7"},
                             Env({}));
    ASSERT_TRUE(o.error.empty()) << o.error;
    EXPECT_DOUBLE_EQ(o.config.houseAds.fillRate, 0.25);
    EXPECT_DOUBLE_EQ(o.config.houseAds.failRate, 1.0);
    EXPECT_EQ(o.config.houseAds.seed, 18446744073709551615ull);
    EXPECT_EQ(o.config.houseAds.countdownMs, 0);
    EXPECT_EQ(o.config.houseAds.maxRequestsPerDevicePerDay, 7);
    // The first row spells out its type so that the compiler can deduce the list's element type.
    // "nan" needs its own row because it compares false with both bounds, so a check for "below 0
    // or above 1" would let it through.
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{"--ad-fill-rate", "1.5"},
                                                  {"--ad-fail-rate", "-0.1"},
                                                  {"--ad-fill-rate", "nan"},
                                                  {"--ad-fill-rate", ""},
                                                  {"--ad-seed", "-1"},
                                                  {"--ad-seed", "x"},
                                                  {"--ad-countdown-ms", "3600001"},
                                                  {"--max-device-ad-requests-per-day", "1e3"}}) {
        EXPECT_FALSE(ServerOptions::Parse(wrong, Env({})).error.empty()) << wrong[0] << " " << wrong[1];
    }
}

TEST(ServerOptions, TakesAPostgresUriFromTheCommandLineOrQuorlinDb) {
    // A URI travels in the same databasePath field as a file name and arrives there unchanged.
    const std::string uri = "postgresql://game:pw@127.0.0.1:5432/quorlin";
    EXPECT_EQ(ServerOptions::Parse({}, Env({{"QUORLIN_DB", uri}})).config.databasePath, uri);
    EXPECT_EQ(ServerOptions::Parse({"--db", "x.db"}, Env({{"QUORLIN_DB", uri}})).config.databasePath, "x.db");
    const auto o = ServerOptions::Parse({"--db", uri, "--db-connections", "3"}, Env({}));
    EXPECT_EQ(o.config.databasePath, uri);
    EXPECT_EQ(o.config.databaseConnections, 3u);
    // Both sides of the range are tried: no connection at all, and 1001.
    EXPECT_FALSE(ServerOptions::Parse({"--db-connections", "0"}, Env({})).error.empty());
    EXPECT_FALSE(ServerOptions::Parse({"--db-connections", "1001"}, Env({})).error.empty());
}
