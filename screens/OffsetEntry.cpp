/*
 * Edits a whole number of milliseconds kept in the settings store, through two step buttons and a
 * text field. Typed checks each change of the field and puts the last accepted text back when the
 * new one cannot be part of a number. Losing focus runs Commit, which parses the text and has
 * SetValue clamp, show and save it. _editing is raised around the SetText calls made here, so that
 * the field's change event does not feed back into Typed.
 */
#include "screens/OffsetEntry.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/backends/sdl/SdlAudioDevice.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Time.h"
#include "platform/engine/Layout.h"
#include "screens/I18N.h"
#include "screens/ToastManager.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

namespace {

int Clamp(int ms) {
    return std::clamp(ms, -P::SdlAudioDevice::kMaxOffsetMs, P::SdlAudioDevice::kMaxOffsetMs);
}

// A toast per burst of refused typing, not one per key.
constexpr float kRefusalToastGap = 1.5f;

} // namespace

void OffsetEntry::Load(const P::LayoutFields& f) {
    minusButton = f.ComponentValue<P::Button>("minusButton");
    plusButton = f.ComponentValue<P::Button>("plusButton");
    valueField = f.ComponentValue<P::TextField>("valueField");
    fieldBox = f.ComponentValue<P::Image>("fieldBox");
    focusColor = f.ColorValue("focusColor", focusColor);
}

void OffsetEntry::Awake() {
    // The stored value is outside input: a hand-edited file may hold anything.
    _value = Clamp(P::SettingsStore::Instance().GetInt(P::SdlAudioDevice::kOffsetSetting, 0));
    // Remembered here so the box can return to its layout color when the field loses focus.
    if (auto* box = fieldBox.Get()) _boxColor = box->GetColor();
    // The buttons and the field live and die with the entry's node tree, so the listeners need
    // no removal.
    if (auto* b = minusButton.Get()) b->OnClick().AddListener([this] { Step(-1); });
    if (auto* b = plusButton.Get()) b->OnClick().AddListener([this] { Step(1); });
    if (auto* field = valueField.Get()) {
        field->SetCharacterLimit(kMaxCharacters);
        field->onValueChanged.AddListener([this](const std::string& text) { Typed(text); });
        field->onFocusChanged.AddListener([this](bool focused) {
            if (auto* box = fieldBox.Get()) box->SetColor(focused ? focusColor : _boxColor);
            if (!focused) Commit();
        });
    }
    Show();
}

// Turns full-width digits and two other minus signs into ASCII and copies all other bytes
// unchanged. For EF BC 95, d is 0x95, so '0' + 5 gives '5'. A sequence cut short by the end of the
// text is copied byte by byte.
std::string OffsetEntry::Normalize(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // U+FF10..U+FF19 (full-width digits) are EF BC 90..99; U+FF0D (full-width hyphen-minus)
        // is EF BC 8D; U+2212 (minus sign) is E2 88 92.
        if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBC) {
            const auto d = static_cast<unsigned char>(text[i + 2]);
            if (d >= 0x90 && d <= 0x99) {
                out += static_cast<char>('0' + (d - 0x90));
                i += 3;
                continue;
            }
            if (d == 0x8D) {
                out += '-';
                i += 3;
                continue;
            }
        }
        if (c == 0xE2 && text.substr(i, 3) == "\xE2\x88\x92") {
            out += '-';
            i += 3;
            continue;
        }
        out += static_cast<char>(c);
        ++i;
    }
    return out;
}

// Accepts what may stand in the field halfway through typing: an empty text and a lone '-' both
// pass, since all_of is true for an empty range. The size of the number is not checked here.
bool OffsetEntry::IsPartialNumber(std::string_view text) {
    if (text.starts_with('-')) text.remove_prefix(1);
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void OffsetEntry::Typed(const std::string& text) {
    if (_editing) return;
    P::TextField* field = valueField.Get();
    const std::string plain = Normalize(text);
    if (IsPartialNumber(plain)) {
        _lastGood = plain;
        // Written back only when normalizing changed something, so plain ASCII typing causes no
        // extra SetText.
        if (plain != text) {
            _editing = true;
            field->SetText(plain);
            _editing = false;
        }
        return;
    }
    _editing = true;
    // If "12" was accepted and the field now holds "12a", this brings "12" back.
    field->SetText(_lastGood);
    _editing = false;
    Refuse();
}

void OffsetEntry::Refuse() {
    const float now = P::Time::FrameTime();
    if (now - _lastRefusal < kRefusalToastGap) return;
    _lastRefusal = now;
    ToastManager::Instance()->Show(I18N::Text("setting_offset_invalid"));
}

void OffsetEntry::Commit() {
    P::TextField* field = valueField.Get();
    if (!field) return;
    const std::string text = Normalize(field->GetText());
    int ms = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
    // The whole text must parse. A lone '-' passes Typed but fails here, and a number too large
    // for int is refused rather than clamped.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) {
        // Nothing usable was typed: the stored value stays, and the player is told.
        if (text != std::to_string(_value)) {
            // Moves the last refusal far into the past, so the gap check in Refuse does not
            // swallow this toast right after a refused key.
            _lastRefusal = -1000.0f;
            Refuse();
        }
        Show();
        return;
    }
    SetValue(ms);
}

// Drops whatever was typed by showing _value again; nothing is saved.
void OffsetEntry::Revert() {
    Show();
}

void OffsetEntry::SetValue(int milliseconds) {
    // Clamped before it is shown and stored, so the field and the settings hold the same number.
    _value = Clamp(milliseconds);
    Show();
    auto& store = P::SettingsStore::Instance();
    store.SetInt(P::SdlAudioDevice::kOffsetSetting, _value);
    store.Save();
}

void OffsetEntry::Show() {
    // Reset together with the field, so the next refused key returns to this value and not to
    // earlier typing.
    _lastGood = std::to_string(_value);
    if (auto* field = valueField.Get()) {
        _editing = true;
        field->SetText(_lastGood);
        _editing = false;
    }
}

} // namespace Korvo::Game
