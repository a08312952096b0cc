// The launch's sweep of temporaries that killed writes left: another process's cache
// temporaries and settled settings temporaries go; this process's writes in flight, fresh
// temporaries and real files stay.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/flow/LaunchHousekeeping.h"

namespace fs = std::filesystem;

TEST(LaunchHousekeepingTest, SweepsWhatKilledWritesLeftAndNothingElse) {
    const fs::path dir = fs::temp_directory_path() / ("quorlin-housekeeping-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string mine = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool old;
        bool swept;
    };
    const Case cases[] = {
        {"0123abcd.bpmd.tmp-1-0", false, true},             // a killed load of another process
        {"0123abcd.bpm.tmp-99999999-12", false, true},      // likewise
        {"0123abcd.bpmd.tmp-" + mine + "-3", false, false}, // this process's write in flight
        {"settings.json.tmp", true, true},                  // a killed settings save
        {"caches.json.tmp", false, false},                  // a save of this run, just begun
        {"0123abcd.bpmd", true, false},                     // a cached file
        {"notes.tmp-x-1", true, false},                     // not a cache temporary's name
        {"0123abcd.bpm.tmp-", false, false},
    };
    for (const Case& c : cases) {
        std::ofstream(dir / c.name) << "x";
        if (c.old) fs::last_write_time(dir / c.name, fs::file_time_type::clock::now() - std::chrono::hours(2));
    }
    fs::create_directories(dir / "sub.tmp-1-0"); // folders are not files
    int expected = 0;
    for (const Case& c : cases)
        expected += c.swept ? 1 : 0;
    EXPECT_EQ(Quorlin::App::LaunchHousekeeping::SweepTemporaries(dir), expected);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(dir / c.name), !c.swept) << c.name;
    EXPECT_TRUE(fs::exists(dir / "sub.tmp-1-0"));
    EXPECT_EQ(Quorlin::App::LaunchHousekeeping::SweepTemporaries(dir / "missing"), 0);
    fs::remove_all(dir);
}
