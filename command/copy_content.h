#pragma once
// The content of a copy's parts, piece by piece: a file in text mode ends
// at its first Ctrl-Z, as DOS reads it; text from CON is given whole.
#include <functional>
#include <memory>
#include <string_view>

#include "copy_job.h"

namespace command {

// The file of a part, open; nothing for a part that is text. Throws DosError.
std::unique_ptr<dos::ReadFile> openPart(const CopyPart& part);

// Hands the content to `sink`; `file` is the part's file from openPart().
// A failure to read the file throws dos::SourceReadFailure; what `sink`
// throws (the target's failure) passes through as it is.
void readPart(const CopyPart& part, dos::ReadFile* file, const std::function<void(std::string_view)>& sink);

}  // namespace command
