#pragma once
// MD (MKDIR) name: makes a folder on a drive through its volume, and makes
// it last before going on.
#include <string_view>

#include "session.h"

namespace command {

void makeDirectory(Session& session, std::string_view rest);

}  // namespace command
