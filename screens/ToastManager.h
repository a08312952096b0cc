#pragma once
// Shows toasts (ErrorTip) built from the prefab "Prefabs/ErrorTips". One object for the whole
// run, kept across scene changes; each toast is a root of the scene active when it was shown.
#include <functional>
#include <optional>
#include <string>

#include "services/Singletons.h"
#include "screens/ErrorTip.h"

namespace Korvo::Game {

class ToastManager : public Korvo::Utility::SingletonMono<ToastManager> {
public:
    std::string toastTemplate = "Prefabs/ErrorTips";

    // Null (with a log line) when the template cannot be built; the handler is then not called.
    ErrorTip* Show(const std::string& text, std::optional<float> manualDuration = std::nullopt,
                   std::function<void()> finishedHandler = {});
};

} // namespace Korvo::Game
