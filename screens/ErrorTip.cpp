/*
 * Runs a toast from its stored text to a single ending. Refresh only stores its arguments and
 * Start turns them into the shown text and an end time, so Refresh has to come before Start to
 * affect either. Update, the close button and the command keys all end in Finish, which hides and
 * destroys the node and then tells the caller.
 */
#include "screens/ErrorTip.h"

#include "platform/core/Time.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

namespace {
// The frame clock is a float; an end time computed in double may sit one rounding step above
// the frame it was meant for.
constexpr double kTimeTolerance = 1e-6;
} // namespace

void ErrorTip::Load(const P::LayoutFields& f) {
    tipText = f.ComponentValue<P::Text>("tipText");
    closeButton = f.ComponentValue<P::Button>("closeButton");
}

void ErrorTip::Awake() {
    if (auto* b = closeButton.Get()) _closeListener = b->OnClick().AddListener([this] { Finish(); });
}

void ErrorTip::OnEnable() {
    // A toast that has ended must not take the keys again if its node is re-enabled.
    if (_ended) return;
    // Enter and Escape close the toast as its close button does; other keys pass on.
    _keys.Open([this](P::Key key) {
        if (key != P::Key::Enter && key != P::Key::Escape) return false;
        Finish();
        return true;
    });
}

void ErrorTip::OnDisable() {
    _keys.Close();
}

void ErrorTip::OnDestroy() {
    _keys.Close();
    if (auto* b = closeButton.Get()) b->OnClick().RemoveListener(_closeListener);
}

void ErrorTip::Refresh(std::string text, std::optional<float> manualDuration, std::function<void()> finishedHandler) {
    _tipStr = std::move(text);
    _manualDuration = manualDuration;
    _finishedHandler = std::move(finishedHandler);
}

double ErrorTip::SecondsPerCharacter(Lang lang) {
    switch (lang) {
    case Lang::EN:
        return 0.06;
    case Lang::JA:
        return 0.1;
    case Lang::KO:
        return 0.1;
    case Lang::ZH:
        return 0.2;
    }
    return 0.2;
}

size_t ErrorTip::CharacterCount(std::string_view utf8) {
    size_t n = 0;
    // Bytes of the form 10xxxxxx continue a character and are skipped, so "é", stored as C3 A9,
    // counts as one.
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::optional<double> ErrorTip::DurationFor(std::string_view text, std::optional<float> manualDuration, Lang lang) {
    // A manual 2.0 gives 2 seconds and a manual 0 gives no end time. With no manual value, ten
    // characters in English give 10 * 0.06 = 0.6 seconds, and an empty text gives 0, which ends at
    // the first Update after Start.
    if (manualDuration) {
        if (*manualDuration > 0) return static_cast<double>(*manualDuration);
        return std::nullopt;
    }
    return static_cast<double>(CharacterCount(text)) * SecondsPerCharacter(lang);
}

void ErrorTip::Start() {
    if (auto* t = tipText.Get()) t->SetText(_tipStr);
    const auto duration = DurationFor(_tipStr, _manualDuration, LocalizationManager::Instance()->CurrentLang);
    if (duration) _endTime = static_cast<double>(P::Time::FrameTime()) + *duration;
}

void ErrorTip::Update() {
    if (_endTime && static_cast<double>(P::Time::FrameTime()) + kTimeTolerance >= *_endTime) Finish();
}

void ErrorTip::Finish() {
    if (_ended) return;
    // Set before anything else so that a second call, even one made from the handler, does
    // nothing. The handler is moved to a local because it runs last, after the node has been
    // handed over for destruction.
    _ended = true;
    auto handler = std::move(_finishedHandler);
    _finishedHandler = nullptr;
    GetNode()->SetActive(false);
    P::Node::Destroy(GetNode());
    if (handler) handler();
}

} // namespace Korvo::Game
