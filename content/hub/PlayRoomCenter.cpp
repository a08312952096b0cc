/*
 * Holds the state of one play and answers the rules' questions about it. A play runs through
 * TryDestroyRoom, PrepareLoading with the stage, Prepare with the downloaded resources, then
 * CreatePlayer, which takes its clip from those resources. The getters tolerate an absent stage,
 * wrapper or player and answer with empty text, zero or null.
 */
#include "content/hub/PlayRoomCenter.h"

#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Uuid.h"
#include "services/ABManager.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace Korvo::Game {

PlayRoomCenter& PlayRoomCenter::Instance() {
    static PlayRoomCenter center;
    // This initializer runs once, after the center is built, so later calls do not install it
    // again over another context.
    static const bool installed = [] {
        PlayRoomContext::Install(&center);
        return true;
    }();
    (void)installed;
    return center;
}

PlayRoomCenter::PlayRoomCenter() = default;

PlayRoomCenter::~PlayRoomCenter() {
    // Uninstalls only itself: if another context has been installed since, that one stays.
    if (PlayRoomContext::Current() == this) PlayRoomContext::Install(nullptr);
}

void PlayRoomCenter::Prepare(std::shared_ptr<const Korvo::Game::ResourceWrapper> wrapper) {
    _resourceWrapper = std::move(wrapper);
}

void PlayRoomCenter::TryDestroyRoom() {
    _stageModel.reset();
    _resourceWrapper.reset();
}

std::optional<int32_t> PlayRoomCenter::ParseInt32(std::string_view text) {
    auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked at every digit, so a long run of digits cannot overflow the 64-bit value. One
        // past the maximum is let through for the sign: "-2147483648" reaches 2147483648 here and
        // fits once negated, while the same digits without a minus fail the range check below.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(value);
}

void PlayRoomCenter::PrepareLoading(std::shared_ptr<Korvo::Game::StageModel> stageModel) {
    _stageModel = std::move(stageModel);
    std::optional<std::string> text = ABManager::abDict().GetString("extra_blood");
    std::optional<int32_t> extra = text ? ParseInt32(*text) : std::nullopt;
    if (extra && _stageModel && _stageModel->stage) {
        // Dropping expired entries keeps the list no longer than the number of stage objects still
        // alive; the weak pointers do not prolong their lives.
        std::erase_if(_extraBloodGiven, [](const auto& w) { return w.expired(); });
        const bool given = std::any_of(_extraBloodGiven.begin(), _extraBloodGiven.end(),
                                       [this](const auto& w) { return w.lock() == _stageModel; });
        if (!given) {
            Quorlin::Platform::Log::Debug("AB extraBloodNum:" + std::to_string(*extra));
            // The sum is made in 64 bits and then clamped, so it cannot overflow. With hp 100 and
            // a flag of "20" the stage gets 120, and preparing the same object again leaves it at
            // 120. A negative flag lowers hp.
            int64_t hp = int64_t{_stageModel->stage->hp} + *extra;
            hp = std::clamp<int64_t>(hp, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
            _stageModel->stage->hp = static_cast<int32_t>(hp);
            _extraBloodGiven.push_back(_stageModel);
        }
    }
    _roundID = Quorlin::Platform::Uuid::NewString();
}

void PlayRoomCenter::CreatePlayer(std::unique_ptr<Quorlin::Platform::AudioSource> source) {
    if (_aPlayer) _aPlayer->Stop();
    _aPlayer = std::make_unique<AudioPlayer>(std::move(source));
    // Without a wrapper the player is prepared with a null clip and the logged length is 0, so
    // Prepare has to come first for the music to be there.
    Quorlin::Platform::AudioClipPtr clip = _resourceWrapper ? _resourceWrapper->audioClip : nullptr;
    _aPlayer->Prepare(clip);
    std::ostringstream line;
    line << "length" << (clip ? clip->Length() : 0.0f);
    Quorlin::Platform::Log::Debug(line.str());
}

float PlayRoomCenter::PlayingTime() const {
    return _aPlayer ? static_cast<float>(_aPlayer->PlayingTimestamp()) : 0.0f;
}

// The pointer is borrowed from the current wrapper. Do not keep it across Prepare or
// TryDestroyRoom, which let go of that wrapper.
const BeatmapModel* PlayRoomCenter::Beatmap() const {
    return _resourceWrapper && _resourceWrapper->beatmapModel ? &*_resourceWrapper->beatmapModel : nullptr;
}

std::string PlayRoomCenter::StageSid() const {
    return _stageModel && _stageModel->stage ? _stageModel->stage->sid.value_or("") : std::string();
}
std::string PlayRoomCenter::StageAid() const {
    return _stageModel && _stageModel->stage ? _stageModel->stage->aid.value_or("") : std::string();
}
int PlayRoomCenter::StageHP() const {
    return _stageModel && _stageModel->stage ? _stageModel->stage->hp : 0;
}

} // namespace Korvo::Game
