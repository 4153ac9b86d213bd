#pragma once
// CD (CHDIR): with no folder named, shows a drive's current directory
// ("CD" the current drive's, "CD A:" drive A's); with one, makes it the
// current directory of its drive, from which that drive's relative paths
// start. The current drive stays C:.
#include <string_view>

#include "session.h"

namespace command {

void changeDirectory(Session& session, std::string_view rest);

}  // namespace command
