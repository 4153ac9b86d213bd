#include "copy_command.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <optional>
#include <system_error>

#include "copy_batch.h"
#include "critical_error.h"
#include "parallel_copies.h"

namespace command {

namespace {

namespace fs = std::filesystem;
using dos::Access;
using dos::DosEntry;
using dos::DosError;
namespace dos_error = dos::dos_error;


std::string countLine(std::size_t copied) {
  char line[40];
  std::snprintf(line, sizeof line, "%9zu file(s) copied", copied);
  return line;
}

std::string keyOf(const dos::DosName& name) { return name.base + "." + name.ext; }

// A name as a DOS directory holds it: upper case, whatever the host's case.
std::string shownName(const dos::DosName& name) {
  return name.ext.empty() ? name.base : name.base + "." + name.ext;
}

// The folder part of a path as typed, shown before each file name.
std::string typedFolderPart(const std::string& text) {
  std::size_t slash = text.rfind('\\');
  if (slash != std::string::npos) return text.substr(0, slash + 1);
  return text.size() >= 2 && text[1] == ':' ? text.substr(0, 2) : "";
}

struct Sources {
  char drive = 'C';
  fs::path folder;
  std::string shownFolder;
  std::vector<DosEntry> files;
  bool several = false;  // wildcards or a folder: each file is named
};

struct Target {
  char drive = 'C';
  fs::path folder;
  std::string name;  // "" when the files keep their names in the folder
  bool nameExists = false;
};

class Copy {
 public:
  Copy(Session& session, std::vector<std::string> names) : s_(session), names_(std::move(names)) {}

  void run() {
    if (names_.empty()) {
      s_.out.printLine("Required parameter missing");
      s_.errorLevel = 1;
      return;
    }
    std::size_t copied = 0;
    bool failed = true;
    Sources sources;
    Target target;
    if (findSources(sources) && findTarget(target, sources)) failed = !copyAll(sources, target, copied);
    s_.out.printLine(countLine(copied));
    s_.errorLevel = copied == 0 || failed ? 1 : 0;
  }

 private:
  // A DOS error in locating a path: the message, and false.
  bool located(char drive, Access access, dos::Located& at, const dos::DosPath& path,
               const std::string& missing) {
    try {
      return withCriticalErrors(s_, drive, access, [&] { at = s_.paths.locate(path, dos_error::pathNotFound); });
    } catch (const DosError& error) {
      s_.out.printLine(error.number() == dos_error::deviceUnavailable ? "Invalid drive specification" : missing);
      return false;
    }
  }

  bool listed(char drive, const fs::path& folder, std::vector<DosEntry>& entries) {
    try {
      return withCriticalErrors(s_, drive, Access::read,
                                [&] { entries = dos::DosPaths::entries(folder, false); });
    } catch (const DosError&) {
      return false;
    }
  }

  bool findSources(Sources& out) {
    const std::string& text = names_[0];
    const std::string notFound = "File not found - " + text;
    dos::DosPath path = dos::parseDosPath(text);
    out.drive = s_.paths.driveOf(path);
    dos::Located at;
    if (!located(out.drive, Access::read, at, path, notFound)) return false;
    out.folder = at.folder;
    out.shownFolder = typedFolderPart(text);
    std::string pattern = at.last.empty() ? "*.*" : at.last;
    out.several = at.last.empty() || dos::hasWildcards(pattern);

    std::vector<DosEntry> entries;
    if (!listed(out.drive, out.folder, entries)) return false;
    auto name = dos::parseDosName(pattern, true);
    if (name && !out.several) {
      for (const DosEntry& entry : entries) {
        if (entry.isFolder && entry.name == *name) {  // a folder stands for all its files
          out.folder /= entry.hostName;
          out.shownFolder = text + "\\";
          out.several = true;
          name = dos::DosName{"*", "*"};
          if (!listed(out.drive, out.folder, entries)) return false;
          break;
        }
      }
    }
    if (name)
      for (DosEntry& entry : entries)
        if (!entry.isFolder && dos::matchesPattern(entry.name, *name)) out.files.push_back(std::move(entry));
    if (out.files.empty()) s_.out.printLine(notFound);
    return !out.files.empty();
  }

  bool findTarget(Target& out, const Sources& sources) {
    const std::string text = names_.size() > 1 ? names_[1] : ".";
    dos::DosPath path = dos::parseDosPath(text);
    out.drive = s_.paths.driveOf(path);
    dos::Located at;
    if (!located(out.drive, Access::write, at, path, "Invalid directory")) return false;
    out.folder = at.folder;
    if (at.last.empty() || at.last == "*.*" || at.last == "*") return true;
    auto name = dos::parseDosName(at.last);
    if (!name) {
      s_.out.printLine("File creation error");
      return false;
    }
    std::vector<DosEntry> entries;
    if (!listed(out.drive, out.folder, entries)) return false;
    for (const DosEntry& entry : entries) {
      if (entry.name == *name) {
        if (entry.isFolder) {
          out.folder /= entry.hostName;
          return true;
        }
        out.name = entry.hostName;
        out.nameExists = true;
      }
    }
    if (out.name.empty()) out.name = at.last;
    // Several files onto one file name would leave only the last one, or
    // joined ones: refused.
    if (sources.several) {
      s_.out.printLine("Invalid directory");
      return false;
    }
    return true;
  }

  bool copyAll(const Sources& sources, const Target& target, std::size_t& copied) {
    std::map<std::string, DosEntry> existing;
    std::vector<DosEntry> entries;
    if (target.name.empty()) {
      if (!listed(target.drive, target.folder, entries)) return false;
      for (DosEntry& entry : entries) existing.emplace(keyOf(entry.name), std::move(entry));
    }
    bool failed = false;
    std::vector<CopyJob> jobs;
    std::vector<std::string> shown;
    for (const DosEntry& file : sources.files) {
      CopyJob job{sources.folder / file.hostName, target.name, target.nameExists};
      if (target.name.empty()) {
        auto it = existing.find(keyOf(file.name));
        if (it != existing.end() && it->second.isFolder) {
          failed = true;  // a folder of that name is in the way
          continue;
        }
        job.targetExists = it != existing.end();
        job.name = job.targetExists ? it->second.hostName : file.hostName;
      }
      jobs.push_back(std::move(job));
      shown.push_back(sources.shownFolder + shownName(file.name));
    }

    std::optional<CopyBatch> batch;
    try {
      batch.emplace(target.folder);
    } catch (const std::system_error&) {
      s_.out.printLine("File creation error");
      return false;
    }
    {
      ParallelCopies copies(*batch, jobs);
      for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (sources.several) s_.out.printLine(shown[i]);
        s_.out.flush();
        Outcome outcome = settle(copies.take(i), jobs[i], *batch, sources.drive, target.drive);
        if (outcome != Outcome::copied) failed = true;
        if (outcome == Outcome::stop) break;
      }
    }
    int error = 0;
    copied = batch->commit(error);
    if (error == ENOSPC || error == EDQUOT) s_.out.printLine("Insufficient disk space");
    return !failed && error == 0;
  }

  enum class Outcome { copied, failed, stop };

  // One file's result: kept, or its failure told, asked about and retried
  // here as the answer says.
  Outcome settle(CopyResult result, const CopyJob& job, CopyBatch& batch, char sourceDrive, char targetDrive) {
    for (;;) {
      if (result.ontoItself) {
        s_.out.printLine("File cannot be copied onto itself");
        return Outcome::stop;
      }
      if (result.error == 0) {
        batch.keep(std::move(result.file));
        return Outcome::copied;
      }
      if (result.error == ENOSPC || result.error == EDQUOT) {
        s_.out.printLine("Insufficient disk space");
        return Outcome::stop;
      }
      Access access = result.reading ? Access::read : Access::write;
      int number = dos::dosErrorFromErrno(result.error, access);
      if (!isCriticalError(number) ||
          askCriticalError(s_, number, result.reading ? sourceDrive : targetDrive, access) == CriticalAnswer::fail)
        return Outcome::failed;
      result = batch.copy(job);
    }
  }

  Session& s_;
  std::vector<std::string> names_;
};

}  // namespace

void copyCommand(Session& session, const std::vector<std::string>& arguments) {
  std::vector<std::string> names;
  for (const std::string& argument : arguments)
    if (!argument.empty() && argument[0] != '/') names.push_back(argument);  // /A /B /V change nothing here
  Copy(session, std::move(names)).run();
}

}  // namespace command
