#pragma once
// The path of an MP3 file as the player typed or pasted it into the "Add your music" panel: the
// spaces and line ends a paste brings around it go, and so do the quotes a file manager or a
// shell puts around a path with spaces. Nothing else is changed: what is left is the file's path,
// which the add then opens as it is (a file that is not there is refused with its reason).
#include <string>
#include <string_view>

namespace Korvo::Game {

std::string TypedMusicPath(std::string_view typed);

} // namespace Korvo::Game
