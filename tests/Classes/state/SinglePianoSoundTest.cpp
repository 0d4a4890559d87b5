/*
 * Checks how a melody and its accompaniment are cut into one sound per tile, and how a long tile's
 * sound is split again into parts that start one after another. Scores are written as text, parsed
 * by MyMusicParse and cut by initTilePianoSoundsCallfunc. The describe helpers turn the result
 * back into short text, so a failure shows the notes and beats that differ.
 */
#include "state/SinglePianoSound.h"
#include "parsers/MyMusicParse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

PianoScoreOrganization part(const std::string& melody, const std::string& accompaniment)
{
    PianoScoreOrganization p;
    p.meanCells = MyMusicParse::parseScores(melody);
    if (!accompaniment.empty()) {
        p.assistCells = MyMusicParse::parseScores(accompaniment);
    }
    return p;
}

// "name:beats" per cell, "-" for a rest.
std::string describe(const std::vector<PianoScoreCell>& cells)
{
    std::string text;
    for (const PianoScoreCell& c : cells) {
        if (!text.empty()) {
            text += " ";
        }
        char beats[16];
        std::snprintf(beats, sizeof beats, "%g", c.beats);
        text += (c.isRest ? std::string("-") : c.name) + ":" + beats;
    }
    return text;
}

std::vector<std::string> describe(const std::vector<SinglePianoSound>& sounds)
{
    std::vector<std::string> lines;
    for (const SinglePianoSound& s : sounds) {
        char beats[16];
        std::snprintf(beats, sizeof beats, "%g", s.getDelayBeats());
        // Reads as "delay [melody] [accompaniment]", so "1 [c:1 e:0] [C-1:1]" is a one-beat sound
        // whose e adds no time.
        lines.push_back(std::string(beats) + " [" + describe(s.getMeanCells()) + "] [" +
                        describe(s.getAssistCells()) + "]");
    }
    return lines;
}

TEST(SinglePianoSoundTest, CuttingPartsIntoTileSounds)
{
    using Lines = std::vector<std::string>;
    // In the worked example c lasts 1 beat and the zero-beat e joins it, while g opens a window of
    // 2. C-1 lasts 1.5 beats: 1 fits the first window and the other 0.5 carries into the second as
    // a rest, before the 1.5 beats of E-1.
    const std::vector<std::tuple<const char*, std::string, std::string, Lines>> cases = {
        {"worked example",
         "c[K],(e)[],g[S]",
         "C-1[KL],E-1[KL]",
         {"1 [c:1 e:0] [C-1:1]", "2 [g:2] [-:0.5 E-1:1.5]"}},
        {"zero-beat accompaniment opens the next window",
         "a[K],b[K]",
         "C-1[K],(E-1)[],G-1[K]",
         {"1 [a:1] [C-1:1]", "1 [b:1] [E-1:0 G-1:1]"}},
        {"long accompaniment carries as rests",
         "c[K],d[K],e[K],f[K]",
         "C-1[S],D-1[K],E-1[K]",
         {"1 [c:1] [C-1:1]", "1 [d:1] [-:1]", "1 [e:1] [D-1:1]", "1 [f:1] [E-1:1]"}},
        {"leading zero-beat cell starts a 0-beat sound",
         "(c)[],d[K],(e)[]",
         "C-1[K]",
         {"0 [c:0] []", "1 [d:1 e:0] [C-1:1]"}},
        {"empty melody gives nothing", "", "C-1[K]", {}},
    };
    for (const auto& [name, melody, accompaniment, expected] : cases) {
        PianoScoreOrganization p = part(melody, accompaniment);
        // Makes the melody truly empty, whatever the parser returns for an empty text.
        if (melody.empty()) {
            p.meanCells.clear();
        }
        EXPECT_EQ(describe(initTilePianoSoundsCallfunc(p)), expected) << name;
    }
}

TEST(SinglePianoSoundTest, LongTileSubSoundsInStartOrder)
{
    const std::vector<SinglePianoSound> sounds =
        initTilePianoSoundsCallfunc(part("c[K],(e)[],g[S]", "C-1[KL],E-1[KL]"));
    // The second tile lasts 2 beats, but E-1 enters after a rest of 0.5, so it becomes a sub-sound
    // of its own without melody.
    EXPECT_EQ(describe(sounds[1].getSingleSound()),
              (std::vector<std::string>{"0 [g:2] [-:0.5]", "0.5 [] [E-1:1.5]"}));

    SinglePianoSound chordEnd;
    chordEnd.setMeanCells(MyMusicParse::parseScores("c1[S]"));
    // In the chord joined by "~" the first note carries the beat and the others have 0, so all
    // three start together.
    chordEnd.setAssistCells(MyMusicParse::parseScores("C-1[K],(E-1~G-1~C)[K]"));
    EXPECT_EQ(describe(chordEnd.getSingleSound()),
              (std::vector<std::string>{"0 [c1:2] [C-1:1]", "1 [] [E-1:1 G-1:0 C:0]"}));
}

TEST(SinglePianoSoundTest, EmptinessAndGroupFlag)
{
    SinglePianoSound none;
    EXPECT_TRUE(none.getIsEmpty());
    EXPECT_FALSE(none.getIsAloneMeanCells());
    // A lone K is a one-beat rest: it still makes a sound, but one that counts as empty.
    const auto rests = initTilePianoSoundsCallfunc(part("K", "K"));
    ASSERT_EQ(rests.size(), 1u);
    EXPECT_TRUE(rests[0].getIsEmpty());
    const auto grouped = initTilePianoSoundsCallfunc(part("<c1[K],e1[K]>", ""));
    // Inside the "<...>" group the first note is not alone; the last one, with nothing of the
    // group after it, is.
    EXPECT_FALSE(grouped[0].getIsAloneMeanCells());
    EXPECT_TRUE(grouped[1].getIsAloneMeanCells());
}

} // namespace
