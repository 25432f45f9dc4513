// List operations: marking, the string search and sorting. Each works on
// the store and the view state and redraws what it changed.
#pragma once

namespace selkora {

// Toggles the cursor line's mark, redraws its row and rings the bell; with
// mode_p_and_f 1 the cursor then moves one line down.
void pick(int mode_p_and_f);
// Clears every mark, or marks every line when none is marked.
void clear();
// Inverts every mark.
void reverse();
// Asks for a string and marks every line that contains it (the single-byte
// letters a-z folded, matches at character boundaries); reports matches and
// new marks.
void find();
// Asks ascending or descending, sorts by message number and goes to the top.
void sort();
// Selection sorts by message number; each line's text, number and mark move
// together.
void up_sort();
void down_sort();

}  // namespace selkora
