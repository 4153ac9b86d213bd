#pragma once
// The file-name prompt, its F10 list of the data folder, and the reload of
// the main program's screen image whenever the prompt is left.
#include "archive_state.h"

namespace archive {
void fileSpecPrompt(ArchiveState& s);
void listDataFiles(ArchiveState& s);
void reloadMainScreen(ArchiveState& s);
}  // namespace archive
