#include "screens/OffsetEntry.h"

#include <algorithm>
#include <string>

#include "platform/backends/sdl/SdlAudioDevice.h"
#include "platform/core/SettingsStore.h"
#include "platform/engine/Layout.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

void OffsetEntry::Load(const P::LayoutFields& f) {
    minusButton = f.ComponentValue<P::Button>("minusButton");
    plusButton = f.ComponentValue<P::Button>("plusButton");
    valueLabel = f.ComponentValue<P::Text>("valueLabel");
}

void OffsetEntry::Awake() {
    // The stored value is outside input: a hand-edited file may hold anything.
    _value = std::clamp(P::SettingsStore::Instance().GetInt(P::SdlAudioDevice::kOffsetSetting, 0),
                        -P::SdlAudioDevice::kMaxOffsetMs, P::SdlAudioDevice::kMaxOffsetMs);
    Show();
    // The buttons live and die with the entry's node tree, so the listeners need no removal.
    if (auto* b = minusButton.Get()) b->OnClick().AddListener([this] { Step(-1); });
    if (auto* b = plusButton.Get()) b->OnClick().AddListener([this] { Step(1); });
}

void OffsetEntry::SetValue(int milliseconds) {
    _value = std::clamp(milliseconds, -P::SdlAudioDevice::kMaxOffsetMs, P::SdlAudioDevice::kMaxOffsetMs);
    Show();
    auto& store = P::SettingsStore::Instance();
    store.SetInt(P::SdlAudioDevice::kOffsetSetting, _value);
    store.Save();
}

void OffsetEntry::Show() {
    if (auto* t = valueLabel.Get()) t->SetText((_value > 0 ? "+" : "") + std::to_string(_value) + " ms");
}

} // namespace Korvo::Game
