#pragma once
// A scratch data folder per test, and the packaged tutorial files the runs play.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "ProgramRun.h"

namespace QuorlinAppTest {

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '-';
        root = std::filesystem::temp_directory_path() / ("quorlin-app-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // A fresh data folder (the guide not yet shown) by name.
    std::string DataDir(const std::string& name) const { return (root / name).string(); }

    // Runs quorlin with SDL's dummy drivers (plus `env`).
    static ProgramResult Run(std::vector<std::string> args,
                             std::map<std::string, std::optional<std::string>> env = {}) {
        ProgramOptions o;
        o.args = std::move(args);
        o.env = DummyDrivers();
        for (auto& [k, v] : env)
            o.env[k] = v;
        return RunProgram(o);
    }

    static std::string Asset(const char* name) { return (std::filesystem::path(QUORLIN_ASSETS_DIR) / name).string(); }
    // The kind a picture file's signature names ("PNG" for a PNG file), empty when it has none.
    static std::string PictureKind(const std::string& file) {
        char signature[8] = {};
        std::ifstream(file, std::ios::binary).read(signature, sizeof signature);
        return std::string(signature + 1, 3).c_str();
    }

    std::filesystem::path root;
};

// Runs through the demo catalogue's songs, which only a full build makes: without it they skip.
class DemoCatalogueAppTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        if (!std::filesystem::exists(std::filesystem::path(QUORLIN_DEMO_CATALOGUE_DIR) / "catalogue.json"))
            GTEST_SKIP() << "this build makes no demo catalogue";
    }

    // A data folder of a player who has seen the guide: the game opens on the main list.
    std::string SeenGuide(const std::string& name) const {
        const std::string data = DataDir(name);
        std::filesystem::create_directories(data);
        std::ofstream(std::filesystem::path(data) / "settings.json")
            << R"({"format":1,"values":{"com.xx.BeginnerGuiderHelper.showed":{"int":1}}})";
        return data;
    }
};

} // namespace QuorlinAppTest
