// The headless play's JSON output, byte for byte, for the built-in beatmap: an autoplay, a play
// that runs out of blood without ads, and the revive offer accepted and declined. The files in
// data/pinned are what `quorlin play --headless --beatmap assets/Data/defbpm_en.json ... --json`
// printed (without its newline); a change of the controller's timing, its endings or the revive
// flow shows here as a difference. Regenerate them only for an intended change of behaviour.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/play/HeadlessPlay.h"
#include "app/play/PlayOptions.h"

namespace Quorlin::Play {
namespace {

std::string ReadPinned(const std::string& name) {
    std::ifstream in(std::string(QUORLIN_TEST_DATA_DIR) + "/pinned/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

struct PinnedCase {
    const char* file;
    PlayOptions::Input input;
    int hp;
    PlayOptions::Ads ads;
    PlayOptions::Revive revive;
};

class HeadlessOutputPinTest : public ::testing::TestWithParam<PinnedCase> {};

TEST_P(HeadlessOutputPinTest, JsonOutputIsUnchanged) {
    const PinnedCase& c = GetParam();
    PlayOptions o;
    o.beatmapPath = std::string(QUORLIN_ASSETS_DIR) + "/Data/defbpm_en.json";
    o.headless = true;
    o.json = true;
    o.input = c.input;
    o.hp = c.hp;
    o.ads = c.ads;
    o.revive = c.revive;
    const PlayOutcome outcome = HeadlessPlay::Run(o, QUORLIN_ASSETS_DIR, {});
    const std::string expected = ReadPinned(c.file);
    ASSERT_FALSE(expected.empty()) << c.file;
    EXPECT_EQ(HeadlessPlay::ToJson(outcome).dump(), expected) << c.file;
}

using In = PlayOptions::Input;
using Ads = PlayOptions::Ads;
using Revive = PlayOptions::Revive;

INSTANTIATE_TEST_SUITE_P(
    BuiltInBeatmap, HeadlessOutputPinTest,
    ::testing::Values(PinnedCase{"autoplay.json", In::Autoplay, 100, Ads::None, Revive::Decline},
                      PinnedCase{"no_input_hp30.json", In::File, 30, Ads::None, Revive::Decline},
                      PinnedCase{"no_input_hp30_revive_accept.json", In::File, 30, Ads::Fill, Revive::Accept},
                      PinnedCase{"no_input_hp30_revive_decline.json", In::File, 30, Ads::Fill, Revive::Decline}),
    [](const auto& info) {
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        return name;
    });

} // namespace
} // namespace Quorlin::Play
