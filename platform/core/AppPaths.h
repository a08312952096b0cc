#pragma once
// Where the app keeps its files, and the few facts about the installation the game asks for.
//
// Persistent data directory, first match wins:
//   1. SetDataDir(dir), or "--data-dir DIR" / "--data-dir=DIR" given to Init(argc, argv)
//   2. $QUORLIN_DATA_DIR
//   3. $XDG_DATA_HOME/quorlin
//   4. $HOME/.local/share/quorlin
//   5. ./quorlin-data (no home at all)
// The directory is created when it is chosen; the run that had to create it is the first run
// after installation.
#include <filesystem>
#include <mutex>
#include <string>

namespace Quorlin::Platform {

class AppPaths {
public:
    // Reads --data-dir from the command line (other arguments are left alone) and chooses the
    // data directory. Returns false and logs when the directory cannot be created.
    static bool Init(int argc, const char* const* argv);
    static bool SetDataDir(const std::filesystem::path& dir);

    // The persistent data directory, without a trailing separator. Chosen from the defaults on
    // first use when neither Init nor SetDataDir ran.
    static std::string PersistentDataPath();
    static std::filesystem::path DataDir();
    // A scratch directory inside the data directory ("tmp"), created on demand.
    static std::filesystem::path TemporaryDir();

    // True during the run in which the data directory had to be created.
    static bool IsFirstRun();

    // The data directory chosen from the environment alone (steps 2-5 above).
    static std::filesystem::path DefaultDataDir();

private:
    static void EnsureChosenLocked();
    static bool ChooseLocked(const std::filesystem::path& dir);
};

class AppInfo {
public:
    // The app's version string ("0.1.0"), fixed at build time.
    static std::string Version();
    // Same as AppPaths::IsFirstRun().
    static bool IsFirstRun() { return AppPaths::IsFirstRun(); }
};

} // namespace Quorlin::Platform
