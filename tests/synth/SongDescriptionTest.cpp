/*
 * Pins down the text format that describes a song: fields written as name=value, one to a line or
 * joined by semicolons. Accepted texts are compared field by field, against defaults that come
 * from the style, and through a round trip by ToText. Refused texts must throw
 * SongDescriptionError with a message that names the reason, so the wording asserted here is part
 * of the contract with whoever reads the error.
 */
#include "tools/synth/SongDescription.h"

#include <gtest/gtest.h>

#include <string>

using namespace Quorlin::Synth;

TEST(SongDescriptionTest, ParsesLinesAndOneLineFormAlike) {
    // Mixes a comment line, capitals, blanks round the equals sign, a CR LF ending and an empty
    // line, none of which may change the result; the # inside the key and the title is text and
    // stays.
    const SongDescription lines = SongDescription::Parse("# demo song\n"
                                                         "Style = Funk\n"
                                                         "tempo=104.5\r\n"
                                                         "\n"
                                                         "length=90\n"
                                                         "seed=18446744073709551615\n"
                                                         "key=F# minor\n"
                                                         "title=Rubber Floor #2\n");
    const SongDescription oneLine = SongDescription::Parse(
        "style=funk; tempo=104.5; length=90; seed=18446744073709551615; key=F# minor; title=Rubber Floor #2");
    EXPECT_EQ(lines, oneLine);
    EXPECT_EQ(lines.style, SongStyle::Funk);
    EXPECT_DOUBLE_EQ(lines.tempo, 104.5);
    EXPECT_DOUBLE_EQ(lines.lengthSeconds, 90.0);
    EXPECT_EQ(lines.seed, UINT64_MAX);
    EXPECT_EQ(lines.keyRoot, 6);
    EXPECT_EQ(lines.scale, SongScale::Minor);
    EXPECT_EQ(lines.title, "Rubber Floor #2");
    EXPECT_EQ(lines.LengthMs(), 90000);
}

TEST(SongDescriptionTest, DefaultsComeFromTheStyle) {
    const SongDescription d = SongDescription::Parse("style=drumnbass");
    EXPECT_DOUBLE_EQ(d.tempo, 174.0);
    EXPECT_EQ(d.scale, SongScale::Minor);
    EXPECT_EQ(d.keyRoot, 0);
    EXPECT_EQ(d.seed, 1u);
    EXPECT_EQ(d.title, "Untitled");
    // A scale given explicitly wins over the style's.
    EXPECT_EQ(SongDescription::Parse("style=drumnbass; scale=major").scale, SongScale::Major);
}

TEST(SongDescriptionTest, KeySpellings) {
    struct Case {
        const char* key;
        int root;
        SongScale scale;
    };
    // Roots wrap within the octave: Cb is 0 - 1, so 11, and Bb is 11 - 1 = 10. Letter case doesn't
    // choose the scale: a bare "a" is A major here, and it takes m, min or minor to get minor.
    const Case cases[] = {
        {"C", 0, SongScale::Major},    {"a", 9, SongScale::Major},        {"Am", 9, SongScale::Minor},
        {"Bbm", 10, SongScale::Minor}, {"Eb major", 3, SongScale::Major}, {"b minor", 11, SongScale::Minor},
        {"Cb", 11, SongScale::Major},  {"G# min", 8, SongScale::Minor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const SongDescription d = SongDescription::Parse(std::string("style=pop; key=") + c.key);
        EXPECT_EQ(d.keyRoot, c.root);
        EXPECT_EQ(d.scale, c.scale);
    }
}

TEST(SongDescriptionTest, EveryStyleNameRoundTrips) {
    // Relies on the enumerators running from 0 to 7 without gaps; a ninth style needs this bound
    // raised to be covered.
    for (int i = 0; i < 8; ++i) {
        const auto style = static_cast<SongStyle>(i);
        EXPECT_EQ(StyleFromName(StyleName(style)), style);
    }
    const SongDescription d =
        SongDescription::Parse("style=jazz; tempo=131.25; length=61.5; seed=9; key=Db minor; title=Late Set");
    EXPECT_EQ(SongDescription::Parse(d.ToText()), d);
}

TEST(SongDescriptionTest, BadDescriptionsAreRefusedWithTheReason) {
    struct Case {
        std::string text;
        std::string mentions;
    };
    // Several cases sit right at a limit. Four bars of four beats at 60 BPM take 16 s by
    // themselves, so a 16 s song has no room for its end; the long seed is one more than 64 bits
    // hold; the long title has 121 characters against 120 allowed. TEMPO and tempo count as the
    // same name.
    const Case cases[] = {
        {"", "empty"},
        {"# only a comment\n\n", "empty"},
        {"tempo=120", "style is missing"},
        {"style=polka", "unknown style"},
        {"style=pop; tempo=fast", "not a number"},
        {"style=pop; tempo=120bpm", "not a number"},
        {"style=pop; tempo=nan", "not a number"},
        {"style=pop; tempo=inf", "not a number"},
        {"style=pop; tempo=30", "between 60 and 240"},
        {"style=pop; tempo=241", "between 60 and 240"},
        {"style=pop; length=0", "between 5 and 300"},
        {"style=pop; length=301", "between 5 and 300"},
        {"style=pop; tempo=60; length=16", "too short for four bars at 60 BPM (needs at least 17 s)"},
        {"style=pop; seed=-1", "whole number"},
        {"style=pop; seed=18446744073709551616", "whole number"},
        {"style=pop; key=H", "A to G"},
        {"style=pop; key=C lydian", "major or minor"},
        {"style=pop; key=Am; scale=major", "both"},
        {"style=pop; scale=dorian", "major or minor"},
        {"style=pop; title=", "1 to 120"},
        {"style=pop; title=" + std::string(121, 'x'), "1 to 120"},
        {"style=pop; title=a\tb", "control character"},
        {"style=pop; mood=happy", "unknown name \"mood\""},
        {"style=pop\nstyle=rock", "given twice"},
        {"style=pop; TEMPO=100; tempo=110", "given twice"},
        {"style=pop\njust words", "line 2"},
        {"style=pop; " + std::string(SongDescription::MaxTextBytes, '#'), "longer than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        try {
            SongDescription::Parse(c.text);
            // Reached when nothing was thrown. It doesn't end the test, so the remaining cases
            // still run.
            ADD_FAILURE() << "accepted";
        } catch (const SongDescriptionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}
