#pragma once
// The built-in tutorial: a pseudo-stage with a fixed id, one beatmap per interface language,
// its music as a packaged asset, and the stored flag that it has been shown. Also the warm-up
// beatmap the play room fills its pool of cell views from; that one is never played.
//
// Assets: "Data/defbpm_en" / "Data/defbpm" (tutorial beatmaps), "Data/defbpmd_en" /
// "Data/defbpmd" (plain MP3 bytes), "Data/preloadbpm" (warm-up beatmap). The Japanese interface
// gets the files without "_en", every other language the "_en" ones.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/records/StageModel.h"
#include "platform/core/Task.h"
#include "playroom/rules/BeatmapModel.h"

namespace Korvo::Game {

class BeginnerGuiderHelper {
public:
    static constexpr const char* SID = "beginner_guider";
    static constexpr const char* AID = "beginner_guider";
    static constexpr const char* SHOWED_KEY = "com.xx.BeginnerGuiderHelper.showed";
    static inline bool Loaded = false; // set when the guide room is requested

    static constexpr const char* kBeatmapAddress = "Data/defbpm";
    static constexpr const char* kBeatmapAddressEn = "Data/defbpm_en";
    static constexpr const char* kMusicAddress = "Data/defbpmd";
    static constexpr const char* kMusicAddressEn = "Data/defbpmd_en";
    static constexpr const char* kPreloadBeatmapAddress = "Data/preloadbpm";

    // Whether the interface is in Japanese. The localization layer installs its answer; until
    // then (and in tools and tests that install nothing) the interface counts as not Japanese.
    using JapaneseQuery = std::function<bool()>;
    static void SetJapaneseQuery(JapaneseQuery query);
    static bool IsJapanese();

    static bool Showed();
    // Stores 1 under SHOWED_KEY and saves the store at once: the guide counts as shown as soon
    // as it starts, and a crash in the guide must not send the player back into it.
    static void SetShowed();

    static StageModel BeginnerModel();
    static StageModel BeginnerModel(bool japanese);

    static Quorlin::Platform::Task<std::optional<BeatmapModel>> GetBPMAsync();
    static Quorlin::Platform::Task<std::optional<BeatmapModel>> GetPreloadBPMAsync();
    static Quorlin::Platform::Task<std::optional<std::vector<uint8_t>>> GetBPMDAsync();
    // The bytes of a packaged asset, read on a worker thread; none when there is no such asset.
    static Quorlin::Platform::Task<std::optional<std::vector<uint8_t>>> GetDefBytesAsync(std::string name);

private:
    static Quorlin::Platform::Task<std::optional<BeatmapModel>> LoadBeatmapAsync(std::string address);
};

} // namespace Korvo::Game
