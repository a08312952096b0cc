/*
 * Polls once per frame for the fetched remote configuration, then turns one of its flags into a
 * stored setting. A waiting mark lets one task run at a time, and a generation number tells a task
 * it was cancelled.
 */
#include "app/flow/VibrationDefault.h"

#include <charconv>
#include <string>

#include "platform/core/SettingsStore.h"
#include "platform/core/Task.h"
#include "platform/core/Waits.h"
#include "services/ABManager.h"
#include "services/ExceptionHelper.h"

namespace Quorlin::App {

namespace {
int generation = 0;
bool waiting = false;

Platform::Task<void> Wait(int mine) {
    try {
        while (!Korvo::Game::ABManager::IsFetched()) {
            co_await Platform::NextFrame();
            // Leaves `waiting` alone: after a Cancel it may already belong to a newer task.
            if (mine != generation) co_return;
        }
        waiting = false;
        VibrationDefault::Apply();
    } catch (...) {
        waiting = false;
        Korvo::Game::ExceptionHelper::Handle(std::current_exception(),
                                             Korvo::Game::ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    }
}
} // namespace

void VibrationDefault::Start() {
    if (waiting) return;
    waiting = true;
    Platform::Spawn(Wait(generation));
}

bool VibrationDefault::Apply() {
    const auto text = Korvo::Game::ABManager::GetABDict().GetString(kFlag);
    if (!text) return false;
    int v = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
    // The whole text must be a number that fits an int: "1" passes, while "1x" stops short of the
    // end and stores nothing.
    if (text->empty() || ec != std::errc() || end != text->data() + text->size()) return false;
    auto& store = Platform::SettingsStore::Instance();
    const bool stored = v == 0 || v == 1;
    if (stored) store.SetInt(kShakeKey, v);
    store.Save();
    return stored;
}

void VibrationDefault::Cancel() {
    ++generation;
    waiting = false;
}

} // namespace Quorlin::App
