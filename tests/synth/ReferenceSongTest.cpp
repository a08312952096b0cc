/*
 * Renders reference songs from recipes that differ in one setting and compares their beats, onsets
 * and samples, to show what a tempo change or added noise alters.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tools/synth/ReferenceSong.h"

using namespace Quorlin::Synth;

TEST(ReferenceSongTest, ATempoChangeMovesBeatsAndNotesOntoTheNewTempo) {
    ReferenceSongRecipe recipe;
    recipe.description = SongDescription::Parse("style=pop; tempo=120; length=20; seed=3");
    const ReferenceSong steady = ReferenceSongs::Render(recipe);
    recipe.tempoChangeMs = 8000;
    recipe.tempoFactor = 1.25;
    const ReferenceSong faster = ReferenceSongs::Render(recipe);

    // Stops the test before the fixed beat indexes below could run past the list.
    ASSERT_GT(steady.beatsMs.size(), 30u);
    EXPECT_DOUBLE_EQ(steady.beatsMs[1] - steady.beatsMs[0], 500.0);
    // Before the change both agree; after it a beat lasts 500 / 1.25 ms.
    EXPECT_DOUBLE_EQ(faster.beatsMs[16], 8000.0);
    // Beat 16 falls on the change at 8000 ms, so beats 19 and 20 are both in the faster part.
    EXPECT_DOUBLE_EQ(faster.beatsMs[20] - faster.beatsMs[19], 400.0);
    EXPECT_TRUE(std::is_sorted(faster.onsetsMs.begin(), faster.onsetsMs.end()));
    EXPECT_LE(faster.beatsMs.back(), faster.score.events.back().onsetMs + 1.0);
    EXPECT_EQ(faster.pcm.size(), steady.pcm.size());

    // At 0.8 the last 12 s would stretch to 15 s and end at 23 s in a 20 s song.
    recipe.tempoFactor = 0.8; // slowing down would push notes past the end
    EXPECT_THROW(ReferenceSongs::Render(recipe), std::invalid_argument);
}

TEST(ReferenceSongTest, NoiseIsDeterministic) {
    ReferenceSongRecipe recipe;
    recipe.description = SongDescription::Parse("style=rock; length=8; seed=9");
    recipe.noiseLevel = 0.05;
    EXPECT_EQ(ReferenceSongs::Render(recipe).pcm, ReferenceSongs::Render(recipe).pcm);
    ReferenceSongRecipe clean = recipe;
    clean.noiseLevel = 0;
    // Shows that the noise really reaches the samples; without it the equality above would prove
    // little.
    EXPECT_NE(ReferenceSongs::Render(recipe).pcm, ReferenceSongs::Render(clean).pcm);
}
