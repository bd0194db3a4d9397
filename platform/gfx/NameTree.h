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

}  // namespace qa
