// Standard output as DOS programs write it: each line end goes out as CR LF.
#pragma once

#include <cstdio>
#include <string_view>

namespace mlogbar {

void writeDosText(std::FILE* out, std::string_view text);

}  // namespace mlogbar
