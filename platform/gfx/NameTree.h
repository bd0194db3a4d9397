// A count of changes to the named trees: controls inserted, removed, renamed
// or freed; menu items added, removed, renamed, recaptioned or freed; actions
// made or freed. Code that keeps an index of names or captions (the main
// window's idle pass) keeps it while the count stays the same. GUI thread
// only.
#pragma once

#include <cstdint>

namespace qa {

uint64_t NameTreeGeneration();
void NameTreeChanged();

// The same count for menu items alone (added, removed, renamed,
// recaptioned or freed), for an index of menu items that need not follow
// the controls: a menu window opened and closed leaves it as it was.
// MenuTreeChanged counts in NameTreeGeneration too.
uint64_t MenuTreeGeneration();
void MenuTreeChanged();

}  // namespace qa
