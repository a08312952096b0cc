/*
 * Judges a pressed key against the reserved names and the lanes' current keys, and writes an
 * accepted set to the settings. Check changes nothing; the caller updates its names and then calls
 * Store.
 */
#include "screens/LaneKeyBinding.h"

#include <algorithm>
#include <cctype>

#include "platform/core/SettingsStore.h"
#include "playroom/view/lanes/LaneKeyNames.h"

namespace Korvo::Game {

namespace {

// Names of different length are unequal. The unsigned char parameters keep std::tolower within its
// valid range.
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

} // namespace

bool LaneKeyBinding::IsReserved(std::string_view keyName) {
    static constexpr std::string_view kReserved[] = {"Escape", "Return", "Keypad Enter", "Space", "Tab", "F3", "F11"};
    return std::any_of(std::begin(kReserved), std::end(kReserved),
                       [keyName](std::string_view r) { return SameName(r, keyName); });
}

LaneKeyBinding::Result LaneKeyBinding::Check(const Names& names, int lane, std::string_view keyName) {
    // Tested first, so a reserved key is refused even if a lane already holds it.
    if (IsReserved(keyName)) return {Outcome::Reserved};
    // With lanes on D, F, J and K, pressing "f" for lane 0 gives Taken with otherLane 1, and "d"
    // gives Unchanged.
    for (int i = 0; i < kLanes; ++i)
        if (SameName(names[static_cast<size_t>(i)], keyName))
            return i == lane ? Result{Outcome::Unchanged} : Result{Outcome::Taken, i};
    return {Outcome::Bound};
}

void LaneKeyBinding::Store(const Names& names) {
    auto& store = Quorlin::Platform::SettingsStore::Instance();
    for (int i = 0; i < kLanes; ++i)
        store.SetString(LaneKeyNames::kSettings[static_cast<size_t>(i)], names[static_cast<size_t>(i)]);
    store.Save();
}

} // namespace Korvo::Game
