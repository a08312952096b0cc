// The headless results of every demo stage and of both tutorials, pinned byte for byte: the real
// `quorlin` executable plays each one on virtual time and its JSON must equal the file under
// data/. A change to the engine, the spawner or the bookkeeping that alters any judgement, any
// count or the order of anything shows here.
//
// The demo stages exist only in builds that make the demo catalogue (release); elsewhere that
// part skips. QUORLIN_UPDATE_GOLDEN=1 rewrites the files instead of comparing (after a change
// of the rules that is meant).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "tests/support/RunCommand.h"

namespace {

namespace fs = std::filesystem;

// Standard output only: the play's JSON.
QuorlinTest::CommandResult RunQuorlin(const std::vector<std::string>& args) {
    return QuorlinTest::RunCommand(QUORLIN_EXE, args);
}

// The loading percents the flow shows depend on how fast the local server answers in real time,
// so they are the one part of a stage run that is not repeatable; they are left out.
std::string WithoutLoadingPercents(std::string json) {
    const std::string key = ",\"progress_shown\":[";
    const size_t at = json.find(key);
    if (at == std::string::npos) return json;
    const size_t end = json.find(']', at + key.size());
    if (end == std::string::npos) return json;
    return json.erase(at, end + 1 - at);
}

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class HeadlessGoldenTest : public ::testing::Test {
protected:
    void SetUp() override {
        _work = fs::temp_directory_path() / ("quorlin-golden-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_work);
        fs::create_directories(_work);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(_work, ec);
    }

    // A data folder of its own for every run, so nothing cached by one run changes the next.
    std::string FreshDataDir() {
        const fs::path dir = _work / ("data" + std::to_string(_runs++));
        fs::create_directories(dir);
        return dir.string();
    }

    std::string EmptyInputs() {
        const fs::path p = _work / "no-inputs.txt";
        std::ofstream(p).flush();
        return p.string();
    }

    void ExpectGolden(const std::string& name, const std::vector<std::string>& args) {
        SCOPED_TRACE(name);
        const QuorlinTest::CommandResult run = RunQuorlin(args);
        ASSERT_EQ(run.status, 0);
        ASSERT_FALSE(run.output.empty());
        const std::string out = WithoutLoadingPercents(run.output);
        const fs::path golden = fs::path(QUORLIN_TEST_DATA_DIR) / (name + ".json");
        if (const char* update = std::getenv("QUORLIN_UPDATE_GOLDEN");
            update != nullptr && std::string(update) == "1") {
            std::ofstream(golden, std::ios::binary) << out;
            return;
        }
        ASSERT_TRUE(fs::exists(golden)) << golden;
        EXPECT_TRUE(out == ReadText(golden)) << "the output of " << name << " differs from " << golden;
    }

    fs::path _work;
    int _runs = 0;
};

TEST_F(HeadlessGoldenTest, TutorialsPlayAsRecorded) {
    const std::string english = (fs::path(QUORLIN_ASSETS_DIR) / "Data" / "defbpm_en.json").string();
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    // Untouched: an empty inputs file (a headless tutorial needs one or --autoplay).
    const std::string none = EmptyInputs();
    const std::vector<Case> cases = {
        {"tutorial.autoplay", {"play", "--headless", "--tutorial", "--autoplay", "--json"}},
        {"tutorial.untouched", {"play", "--headless", "--tutorial", "--inputs", none, "--json"}},
        {"tutorial_en.autoplay",
         {"play", "--headless", "--beatmap", english, "--sid", "beginner_guider", "--autoplay", "--json"}},
        {"tutorial_en.untouched",
         {"play", "--headless", "--beatmap", english, "--sid", "beginner_guider", "--inputs", none, "--json"}},
    };
    for (const auto& c : cases)
        ExpectGolden(c.name, c.args);
}

TEST_F(HeadlessGoldenTest, EveryDemoStagePlaysAsRecorded) {
    const std::string content = QUORLIN_DEMO_CATALOGUE_DIR;
    if (!fs::is_directory(content)) GTEST_SKIP() << "no demo catalogue in this build";
    const QuorlinTest::CommandResult list = RunQuorlin({"stages", "--content", content, "--data-dir", FreshDataDir()});
    ASSERT_EQ(list.status, 0);
    std::vector<std::string> sids;
    std::istringstream lines(list.output);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string sid = line.substr(0, line.find('\t'));
        if (line.find('\t') == std::string::npos || sid == "sid") continue;
        sids.push_back(sid);
    }
    ASSERT_EQ(sids.size(), 24u) << "8 songs, 3 difficulties";
    const std::string none = EmptyInputs();
    for (const auto& sid : sids) {
        // Autoplay: every cell judged; untouched with a rewarded revive: misses, the blood running
        // out, the revive panels and the rest of the song.
        ExpectGolden("stage." + sid + ".autoplay", {"--headless", "--stage", sid, "--autoplay", "--json", "--content",
                                                    content, "--data-dir", FreshDataDir()});
        ExpectGolden("stage." + sid + ".revive",
                     {"--headless", "--stage", sid, "--inputs", none, "--ads", "fill", "--revive", "accept", "--json",
                      "--content", content, "--data-dir", FreshDataDir()});
    }
}

} // namespace
