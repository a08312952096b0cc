#pragma once
// The rule of the search bar: which songs a typed text finds. Pure functions over the catalogue's
// records, no engine.
//
// A text and a song's title, artist and keywords are compared after the same folding, so a
// player finds a song however the keyboard or the input method wrote the text:
// - letter case (ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic capitals);
// - Latin diacritics: é, ü, ñ, å, ç ... compare as their base letter; ß as "ss", æ as "ae";
// - width: full-width ASCII (ＡＢＣ１２３) as ASCII, the ideographic space as a blank, half-width
//   katakana (ｶﾞ) as full-width katakana with its voicing mark joined;
// - kana: hiragana as katakana, so ひかり finds ヒカリ and the other way round.
// Hangul and kanji compare as they are. Matching is a substring test on the folded texts; the
// title and the artist also match with their blanks taken out (typing "bluesky" finds
// "Blue Sky"), the typed text keeps its own.
#include "content/records/AudioModel.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Korvo::Game::Search {

// The folded form of a UTF-8 text (invalid bytes are dropped).
std::string Fold(std::string_view utf8);
// `text` without its blanks (" ").
std::string WithoutBlanks(std::string_view text);

// Whether `song` is found by `foldedKey` (a Fold() result, not empty): its first difficulty's
// title or artist, either with its blanks taken out, or one of its keywords contains the key.
// A song without a first difficulty is tested on its keywords only.
bool Matches(const AudioModel& song, std::string_view foldedKey);

// The songs of `songs` that `text` finds, in their order. An empty text finds nothing.
std::vector<std::shared_ptr<AudioModel>> FindSongs(const std::vector<std::shared_ptr<AudioModel>>& songs,
                                                   std::string_view text);

} // namespace Korvo::Game::Search
