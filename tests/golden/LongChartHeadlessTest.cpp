// A chart far longer than ten minutes plays through the real headless runner to its end: the
// play's time limit follows the chart, and the spawner and the bookkeeping keep up over half an
// hour of virtual time.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>
#include "tests/support/RunCommand.h"

namespace {

namespace fs = std::filesystem;

// One cell every `spacingMs` on rotating lanes from 2 s to `minutes`, every tenth a 300 ms hold.
std::string GeneratedChart(int minutes, int spacingMs) {
    std::string s = "{\"bpm\": 120, \"actions\": [";
    const int count = (minutes * 60000 - 4000) / spacingMs;
    for (int i = 0; i < count; ++i) {
        if (i) s += ",";
        s += "{\"ts\": " + std::to_string(2000 + i * spacingMs) + ", \"key\": " + std::to_string(i % 4);
        if (i % 10 == 0) s += ", \"duration\": 300, \"action_type\": 2";
        s += "}";
    }
    return s + "]}";
}

QuorlinTest::CommandResult PlayHeadless(const fs::path& chart, const char* fps) {
    return QuorlinTest::RunCommand(QUORLIN_EXE, {"play", "--headless", "--beatmap", chart.string(), "--autoplay", "--fps",
                                                 fps, "--json"});
}

TEST(LongChartHeadlessTest, AThirtyMinuteChartPlaysToTheFinish) {
    const fs::path chart = fs::temp_directory_path() / ("quorlin-long-chart-" + std::to_string(::getpid()) + ".json");
    std::ofstream(chart) << GeneratedChart(30, 400);
    const QuorlinTest::CommandResult played = PlayHeadless(chart, "30");
    fs::remove(chart);
    ASSERT_EQ(played.status, 0) << played.output.substr(0, 400);
    const auto json = nlohmann::json::parse(played.output);
    EXPECT_EQ(json.at("ending"), "finish");
    const auto& summary = json.at("summary");
    const int nodes = std::stoi(summary.at("node_count").get<std::string>());
    EXPECT_GT(nodes, 4400);
    EXPECT_EQ(std::stoi(summary.at("score").get<std::string>()), 3 * nodes);
    EXPECT_EQ(summary.at("progress"), "100");
    EXPECT_EQ(json.at("cells").size(), 4490u);
}

} // namespace
