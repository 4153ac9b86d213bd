#pragma once
// What one COPY is to do, worked out from its words before anything is
// written: the files each source name stands for, the target, and from
// them the jobs, one for each target file. A failure on the way is told as
// DOS words it, and the planning ends there.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "copy_arguments.h"
#include "copy_job.h"
#include "dos_paths.h"
#include "interpreter_state.h"

namespace command {

struct CopySources {
  dos::Located at;  // the folder the files are in
  std::vector<CopyPart> parts;
  std::vector<std::string> shown;  // as named on the screen
  bool several = false;            // wildcards or a folder: each file is named
};

struct CopyTarget {
  enum class Kind { folder, file, pattern, nul, con } kind = Kind::folder;
  dos::Located at;   // the folder the target files go in
  std::string name;  // file: its DOS name (code page 437); pattern: the pattern as typed
  bool endMark = false;
  bool onDevice() const { return kind == Kind::nul || kind == Kind::con; }
};

// The folders a name stands for, on the typed path in upper case; CON and
// NUL as devices. False after "File not found - NAME" or a drive error.
bool findSources(InterpreterState& state, const CopyName& source, bool joining, CopySources& out);

// No target is the current folder, or when joining the first source.
bool findTarget(InterpreterState& state, const std::optional<CopyName>& given, const std::vector<CopySources>& sources,
                bool joining, CopyTarget& out);

// `existing` is what the target folder holds, by DOS name ("BASE.EXT").
std::vector<CopyJob> planJobs(const std::vector<CopySources>& sources, const CopyTarget& target,
                              const std::map<std::string, dos::DosEntry>& existing, bool joining);

}  // namespace command
