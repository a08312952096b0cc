#pragma once
// Makes the dialog, toast and localization components known to the layout loader under their
// own names ("BaseDialog", "LoadingDialog", "ErrorTip", "LocalizedText", "LocalizedImage",
// "LoadingIndicator", "UI_FadeInFadeOut"). Idempotent; the dialog and toast makers call it.
namespace Korvo::Game {
void RegisterDialogComponents();
}
