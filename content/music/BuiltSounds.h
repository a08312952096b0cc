#pragma once
// The interface sounds and the menu loop as files: the build renders them once with SoundSynth
// and encodes them as MP3 ("se_back.mp3" ... "menu_music.mp3" in the build tree's
// assets/Sounds), so the game decodes a few kilobytes at start-up instead of synthesising. A file
// that is missing, unreadable, not MP3, or not the shape of a sound (too long, wrong rate) is
// logged, and the caller falls back to synthesising that sound in memory.
//
// The bytes are the same on every build of the same sources (fixed notes, fixed encoder
// settings), so rebuilding changes nothing that was not changed.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/music/SoundType.h"
#include "platform/audio/AudioClip.h"

namespace Korvo::Game {

class BuiltSounds {
public:
    static constexpr const char* kMenuMusicFile = "menu_music.mp3";
    static const char* EffectFile(SoundType type);
    // Every file the build writes, effects first.
    static std::vector<std::string> FileNames();

    // Where the game looks: SetDirectory's, else the build tree's assets/Sounds.
    static std::filesystem::path Directory();
    static void SetDirectory(std::filesystem::path dir);

    // The decoded file, or null (logged) when it cannot be used.
    static Quorlin::Platform::AudioClipPtr LoadEffect(SoundType type);
    static Quorlin::Platform::AudioClipPtr LoadMenuMusic();

    // The MP3 bytes of a file as the build writes it: SoundSynth's samples, encoded.
    static std::optional<std::vector<uint8_t>> Render(const std::string& fileName);
    // Writes every file into `dir` (each atomically); false with the reason in `error`.
    static bool WriteAll(const std::filesystem::path& dir, std::string& error);
};

} // namespace Korvo::Game
