#pragma once

#include "records/GameTypes.h"

#include <string>
#include <vector>

// The fixed sound file tables. The note table is in pitch order:
// index 0 "empty.mp3", then the 88 piano keys A0 to C8.
const std::vector<std::string>& soundEffectFileNames();
const std::vector<std::string>& pianoNoteFileNames();
const std::vector<std::string>& musicFileNames();
// Index of a note file in the note table; -1 when it is not a note.
int pianoNoteIndex(const std::string& file);
