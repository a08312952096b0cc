/*
 * Creates the launch node through its singleton accessor; once that node starts, the logger is set
 * up first and the launch event goes out last.
 */
#include "app/flow/LaunchManager.h"

#include "app/flow/AdStartup.h"
#include "app/flow/LaunchTime.h"
#include "app/flow/StartupSequence.h"
#include "services/Tracker.h"

namespace Quorlin::App {

void LaunchManager::Ensure() {
    (void)Instance();
}

void LaunchManager::Start() {
    StartupSequence::SetupLoggerOnce();
    LaunchTime::CheckDayOne();
    AdStartup::RunOnce();
    Korvo::Game::Tracker::Send("app", "lifecycle", "launch");
}

} // namespace Quorlin::App
