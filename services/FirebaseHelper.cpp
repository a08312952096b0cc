/*
 * Runs an asynchronous availability check and keeps its outcome in one static state, which the
 * queries read without a lock. Init marks the state as running and spawns RunCheck, which awaits
 * the installed or built-in check and records the answer; WaitInitFinish polls that record. Each
 * run carries the generation it started with, so that Reset can disown it.
 */
#include "services/FirebaseHelper.h"

#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Waits.h"
#include "services/ExceptionHelper.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace Korvo::Game {
namespace {

using namespace Quorlin::Platform;

struct CheckState {
    bool initing = false;
    bool initFinish = false;
    bool isAvailable = false;
    uint64_t generation = 0; // a check still running when Reset() is called must not answer
    FirebaseHelper::DependencyCheck check;
};

CheckState& State() {
    static CheckState state;
    return state;
}

Task<void> RunCheck(FirebaseHelper::DependencyCheck check, uint64_t generation) {
    // Starts as Unavailable so that a check raising a std::exception still reaches the finish
    // below, with that answer.
    FirebaseHelper::DependencyStatus status = FirebaseHelper::DependencyStatus::Unavailable;
    try {
        auto answer = check();
        status = co_await answer;
    } catch (const std::exception& e) {
        if (State().generation == generation) ExceptionHelper::Handle(e, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    }
    CheckState& s = State();
    // Example: a check starts at generation 0 and Reset raises the state to 1; the late answer
    // compares 0 with 1 and leaves the flags of a newer run alone.
    if (s.generation != generation) co_return;
    if (status == FirebaseHelper::DependencyStatus::Available) s.isAvailable = true;
    s.initFinish = true;
    s.initing = false;
    Log::Tagged("FirebaseHelper", s.isAvailable ? "services available" : "services unavailable");
}

} // namespace

void FirebaseHelper::Init() {
    CheckState& s = State();
    if (s.initing || s.initFinish) return;
    // Set before Spawn because RunCheck clears it; setting it afterwards could undo that if the
    // check ended at once.
    s.initing = true;
    DependencyCheck check = s.check ? s.check : DependencyCheck(&FirebaseHelper::CheckLocalStore);
    Spawn(RunCheck(std::move(check), s.generation));
}

// Does not start the check itself: without an Init it keeps waiting, and after a Reset it waits
// for the next run.
Task<void> FirebaseHelper::WaitInitFinish() {
    while (!State().initFinish)
        co_await NextFrame();
}

Task<FirebaseHelper::DependencyStatus> FirebaseHelper::CheckLocalStore() {
    const std::filesystem::path dir = SettingsStore::Instance().FilePath().parent_path();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || ::access(dir.c_str(), W_OK) != 0) {
        Log::Tagged("FirebaseHelper", "the services' store " + dir.string() + " is not writable");
        co_return DependencyStatus::Unavailable;
    }
    co_return DependencyStatus::Available;
}

bool FirebaseHelper::IsIniting() {
    return State().initing;
}
bool FirebaseHelper::IsInitFinish() {
    return State().initFinish;
}
bool FirebaseHelper::IsAvailable() {
    return State().isAvailable;
}

void FirebaseHelper::SetDependencyCheck(DependencyCheck check) {
    State().check = std::move(check);
}

void FirebaseHelper::Reset() {
    CheckState& s = State();
    s.initing = s.initFinish = s.isAvailable = false;
    s.check = {};
    ++s.generation;
}

} // namespace Korvo::Game
