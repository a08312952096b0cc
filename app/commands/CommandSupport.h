#pragma once
// Pieces every sub-command of `quorlin` shares.
#include <optional>
#include <string>

#include "app/bootstrap/LocalServerBootstrap.h"

namespace Quorlin::App {

// AppPaths::Init reads these; the sub-commands skip them.
bool IsDataDirArgument(int argc, char** argv, int& i);

// The value of the option at argv[i] (moving i on to it); false, with "OPTION needs a value" on
// standard error, when the option is the last argument.
bool TakeValue(int argc, char** argv, int& i, std::string& out);

// Parses --frames' value (a whole number, at least 0); false with the reason on standard error.
bool ParseFrames(const std::string& text, long long& out);

// Chooses the data folder (empty: the default) and checks it can be written; false, with the
// folder and the reason on standard error, when it cannot be made or written.
bool PrepareDataDir(const std::string& dir);

// False, with the reason on standard error, when a screenshot could not be written to `file`
// (its folder missing or not writable) — checked before a run, so it does not fail at the end.
bool CheckScreenshotPath(const std::string& file);

// Starts the in-process server when no API host is configured; false (with the reason on
// standard error) when it cannot start.
bool StartLocalServer(LocalServerBootstrap& local, const std::string& contentDir);
// The same with the house-ad network serving as `houseAds` says.
bool StartLocalServer(LocalServerBootstrap& local, const std::string& contentDir,
                      const std::optional<Server::HouseAdSettings>& houseAds);

// Says so on standard error when the window has no audio output (the game plays on silently).
void ReportAudioProblem(const std::string& problem);

} // namespace Quorlin::App
