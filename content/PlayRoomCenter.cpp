/*
 * Keeps one shared play room center, which registers itself as the PlayRoomContext and passes the
 * loaded music clip to an audio player. Prepare stores the wrapper, CreatePlayer builds a player
 * around the clip found in it, and PlayingTime reads that player's timestamp. Prepare has to come
 * before CreatePlayer, or the player is prepared with a null clip.
 */
#include "content/PlayRoomCenter.h"

#include <sstream>

#include "platform/core/Log.h"

namespace Korvo::Game {

PlayRoomCenter& PlayRoomCenter::Instance() {
    static PlayRoomCenter center;
    static const bool installed = [] {
        PlayRoomContext::Install(&center);
        return true;
    }();
    (void)installed;
    return center;
}

PlayRoomCenter::PlayRoomCenter() = default;

PlayRoomCenter::~PlayRoomCenter() {
    // A different context installed in the meantime stays in place.
    if (PlayRoomContext::Current() == this) PlayRoomContext::Install(nullptr);
}

void PlayRoomCenter::Prepare(std::shared_ptr<const Korvo::Game::ResourceWrapper> wrapper) {
    _resourceWrapper = std::move(wrapper);
}

void PlayRoomCenter::TryDestroyRoom() {
    // Only the wrapper is released here; _aPlayer is left as it is.
    _resourceWrapper.reset();
}

void PlayRoomCenter::CreatePlayer(std::unique_ptr<Quorlin::Platform::AudioSource> source) {
    if (_aPlayer) _aPlayer->Stop();
    _aPlayer = std::make_unique<AudioPlayer>(std::move(source));
    Quorlin::Platform::AudioClipPtr clip = _resourceWrapper ? _resourceWrapper->audioClip : nullptr;
    _aPlayer->Prepare(clip);
    std::ostringstream line;
    line << "length" << (clip ? clip->Length() : 0.0f);
    Quorlin::Platform::Log::Debug(line.str());
}

float PlayRoomCenter::PlayingTime() const {
    return _aPlayer ? static_cast<float>(_aPlayer->PlayingTimestamp()) : 0.0f;
}

// The stage comes with the stage records; until a stage is current the rules see none.
std::string PlayRoomCenter::StageSid() const {
    return {};
}
std::string PlayRoomCenter::StageAid() const {
    return {};
}
int PlayRoomCenter::StageHP() const {
    return 0;
}

} // namespace Korvo::Game
