// Start-up registration of the search folder: the search dialogs and runs
// behind the main window's search services. QaStock and qa-cli call it once
// at start-up; a second call changes nothing.
#pragma once

namespace qa::search {

void InstallSearches();

}  // namespace qa::search
