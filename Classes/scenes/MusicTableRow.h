#pragma once

#include <string>

namespace engine {
class Node;
class TableViewCell;
class Text;
class Widget;
} // namespace engine

class MusicTableViewLayer;

// Builds or refreshes one song row of the song table. A recycled cell
// keeps its parts; a part is made only when missing and the song needs it,
// and removed only when the song's state excludes it.
namespace music_row {

void BindRow(engine::TableViewCell* cell, int song, MusicTableViewLayer* owner);

// The favourite mark's picture for the stored flag.
void ShowFavorite(engine::Node* favoriteButton, bool favourite);

// The play button's label as an unlocked song shows it: centred, white
// outline, the translated "Play".
void ShowPlayLabel(engine::Widget* playButton);

// Star or crown frame of mark k (1..3) for a record of `stars` (0..6).
std::string StarFrame(int stars, int mark);

} // namespace music_row
