/*
 * Supplies the interface sounds and the menu loop as MP3 files, in two directions. For playing, a
 * file name is joined to the current directory, decoded under limits and checked against the
 * synthesiser's format; a null clip tells the caller to synthesise instead. For the build, each
 * name is matched back to its synthesiser call, encoded and written atomically. Both directions
 * take their names from EffectFile and kMenuMusicFile, so they agree on what a file is called. The
 * directory override is the one piece of mutable state, guarded by a mutex.
 */
#include "content/music/BuiltSounds.h"

#include <mutex>
#include <string_view>

#include "content/music/SoundSynth.h"
#include "platform/audio/Mp3Decoder.h"
#include "platform/audio/Mp3Encoder.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;
namespace fs = std::filesystem;

namespace {

// Drives both FileNames and the name lookup in Synthesise: an effect left out here would be
// neither written by the build nor found by Render.
constexpr SoundType kEffects[] = {SoundType::Back, SoundType::CountDown, SoundType::Next, SoundType::Play};

std::mutex& DirectoryMutex() {
    static std::mutex m;
    return m;
}

// Touch the slot only with DirectoryMutex held. Directory hands out a copy, so no reference to it
// outlives the lock.
fs::path& DirectorySlot() {
    static fs::path dir;
    return dir;
}

// Mono at the synthesiser's rate: 96 kbit/s is transparent for these few notes.
P::Mp3EncodeOptions EncodeOptions() {
    P::Mp3EncodeOptions o;
    o.bitrateKbps = 96;
    o.quality = 2;
    return o;
}

P::AudioClipPtr Load(const std::string& fileName, double maxSeconds) {
    const fs::path file = BuiltSounds::Directory() / fileName;
    std::error_code ec;
    // The error_code form reports a bad path as "not a file" instead of throwing, which matters
    // because this check stands outside the try block.
    if (!fs::is_regular_file(file, ec)) {
        P::Log::Tagged("BuiltSounds", "no built sound " + file.string() + "; synthesising it");
        return nullptr;
    }
    try {
        P::Mp3DecodeLimits limits;
        limits.maxInputBytes = 1u << 20;
        limits.maxSeconds = maxSeconds;
        P::AudioClipPtr clip = P::Mp3Decoder::DecodeFile(file.string(), limits);
        // A file that decodes well can still be a stranger; a usable one is mono, at 22050 Hz and
        // not empty, like the synthesiser's own clips.
        if (clip->SampleRate() != SoundSynth::kSampleRate || clip->Channels() != 1 || clip->Samples() == 0) {
            P::Log::Tagged("BuiltSounds", "built sound " + file.string() + " is not one of ours; synthesising it");
            return nullptr;
        }
        // Wrapped again to give the clip its name: "se_back.mp3" becomes "se_back", the same name
        // the synthesised clip carries.
        return std::make_shared<const P::AudioClip>(clip->Data(), clip->SampleRate(), clip->Channels(),
                                                    fileName.substr(0, fileName.find('.')));
    } catch (const std::exception& e) {
        P::Log::Tagged("BuiltSounds", std::string("built sound unusable, synthesising it: ") + e.what());
        return nullptr;
    }
}

P::AudioClipPtr Synthesise(const std::string& fileName) {
    if (fileName == BuiltSounds::kMenuMusicFile) return SoundSynth::MenuMusic();
    for (SoundType t : kEffects)
        if (fileName == BuiltSounds::EffectFile(t)) return SoundSynth::Effect(t);
    return nullptr;
}

} // namespace

const char* BuiltSounds::EffectFile(SoundType type) {
    switch (type) {
    case SoundType::Back:
        return "se_back.mp3";
    case SoundType::CountDown:
        return "se_countdown.mp3";
    case SoundType::Next:
        return "se_next.mp3";
    case SoundType::Play:
        return "se_play.mp3";
    }
    return "";
}

std::vector<std::string> BuiltSounds::FileNames() {
    std::vector<std::string> names;
    for (SoundType t : kEffects)
        names.emplace_back(EffectFile(t));
    names.emplace_back(kMenuMusicFile);
    return names;
}

fs::path BuiltSounds::Directory() {
    std::lock_guard lock(DirectoryMutex());
    // Setting an empty path therefore drops the override and brings the default back.
    if (!DirectorySlot().empty()) return DirectorySlot();
#ifdef QUORLIN_BUILT_SOUNDS_DIR
    return fs::path(QUORLIN_BUILT_SOUNDS_DIR);
#else
    return {};
#endif
}

void BuiltSounds::SetDirectory(fs::path dir) {
    std::lock_guard lock(DirectoryMutex());
    DirectorySlot() = std::move(dir);
}

// An effect is well under a second; the menu loop is twenty.
P::AudioClipPtr BuiltSounds::LoadEffect(SoundType type) {
    return Load(EffectFile(type), 5.0);
}
P::AudioClipPtr BuiltSounds::LoadMenuMusic() {
    return Load(kMenuMusicFile, 60.0);
}

std::optional<std::vector<uint8_t>> BuiltSounds::Render(const std::string& fileName) {
    P::AudioClipPtr clip = Synthesise(fileName);
    if (!clip) return std::nullopt;
    return P::Mp3Encoder::Encode(clip->Data(), clip->SampleRate(), clip->Channels(), EncodeOptions());
}

bool BuiltSounds::WriteAll(const fs::path& dir, std::string& error) {
    for (const std::string& name : FileNames()) {
        std::optional<std::vector<uint8_t>> bytes;
        try {
            bytes = Render(name);
        } catch (const std::exception& e) {
            error = name + ": " + e.what();
            return false;
        }
        // Each name from FileNames has a branch in Synthesise, so Render has returned bytes by
        // this point.
        const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        std::string why;
        // The first failure ends the run; files written before it stay in place.
        if (!P::WriteFileAtomically(dir / name, view, why)) {
            error = (dir / name).string() + ": " + why;
            return false;
        }
    }
    return true;
}

} // namespace Korvo::Game
