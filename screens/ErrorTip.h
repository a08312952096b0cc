#pragma once
// The toast: a short message that goes away by itself. It shows its text when it starts and
// ends after its duration or when its close button is tapped (or Enter / Escape pressed while
// it is up); ending calls the finished handler once and destroys the toast.
//
// Duration: a manual duration above 0 is used as is; a manual duration of 0 or less keeps the
// toast until it is closed; without one, the text's length in characters times a time per
// character of the current language (English 0.06 s, Japanese and Korean 0.1 s, others 0.2 s).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/KeyInput.h"
#include "screens/DialogKeys.h"
#include "screens/LocalizationManager.h"

namespace Korvo::Game {

class ErrorTip : public Quorlin::Platform::Component {
public:
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> tipText;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> closeButton;

    void Refresh(std::string text, std::optional<float> manualDuration, std::function<void()> finishedHandler);
    // Ends the toast now (the close button does this).
    void Finish();

    // Seconds the toast stays up; nothing when it stays until closed.
    static std::optional<double> DurationFor(std::string_view text, std::optional<float> manualDuration, Lang lang);
    // Characters (code points) of a UTF-8 text; a stray byte counts as one.
    static size_t CharacterCount(std::string_view utf8);
    static double SecondsPerCharacter(Lang lang);

    bool HasEnded() const { return _ended; }

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::string _tipStr;
    std::optional<float> _manualDuration = 2.0f;
    std::function<void()> _finishedHandler;
    std::optional<double> _endTime;
    bool _ended = false;
    int _closeListener = 0;
    DialogKeys _keys;
};

} // namespace Korvo::Game
