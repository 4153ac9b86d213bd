#pragma once
// COPY source [target]: every matching file in name order, each named as
// it goes when the source has wildcards, then the count line. Targets are
// overwritten without asking, keep the source's modification time, and are
// replaced whole or not at all. ERRORLEVEL is 1 when nothing was copied or
// any file failed, so a script can tell a failed copy from a good one.
#include <string>
#include <vector>

#include "session.h"

namespace command {

void copyCommand(Session& session, const std::vector<std::string>& arguments);

}  // namespace command
