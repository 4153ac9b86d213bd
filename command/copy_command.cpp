#include "copy_command.h"

#include <cstdio>
#include <map>

#include "console_input.h"
#include "copy_arguments.h"
#include "copy_batch.h"
#include "copy_run.h"
#include "critical_error.h"

namespace command {

namespace {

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
std::string shownName(const dos::DosName& name) { return name.ext.empty() ? name.base : name.base + "." + name.ext; }

// The folder part of a path as typed, shown before each file name, upper
// case as COMMAND.COM shows what it was given.
std::string typedFolderPart(const std::string& text) {
  std::size_t slash = text.rfind('\\');
  if (slash != std::string::npos) return dos::upperAscii(text.substr(0, slash + 1));
  return text.size() >= 2 && text[1] == ':' ? dos::upperAscii(text.substr(0, 2)) : "";
}

// The device a path names (any folder, any extension), if it names one.
std::optional<std::string> deviceNamed(const std::string& text) {
  auto name = dos::parseDosName(dos::parseDosPath(text).last);
  if (name && dos::isDeviceName(*name)) return name->base;
  return std::nullopt;
}

bool textModeOf(CopyMode mode, bool joining) { return mode == CopyMode::text || (mode == CopyMode::unset && joining); }

struct Sources {
  dos::Located at;  // the folder the files are in
  std::vector<CopyPart> parts;
  std::vector<std::string> shown;
  bool several = false;  // wildcards or a folder: each file is named
};

struct Target {
  enum class Kind { folder, file, pattern, nul, con } kind = Kind::folder;
  dos::Located at;   // the folder the target files go in
  std::string name;  // file: its host name; pattern: the pattern as typed
  bool endMark = false;
};

class Copy {
 public:
  Copy(Session& session, CopyArguments arguments) : s_(session), args_(std::move(arguments)) {}

  void run() {
    if (!args_.error.empty()) {
      s_.out.printLine(args_.error);
      s_.errorLevel = 1;
      return;
    }
    joining_ = args_.sources.size() > 1;
    CopyTally tally{0, true};
    std::vector<Sources> sources(args_.sources.size());
    bool found = true;
    for (std::size_t i = 0; i < sources.size() && found; ++i) found = findSources(args_.sources[i], sources[i]);
    Target target;
    if (found && findTarget(target, sources)) tally = copyAll(sources, target);
    s_.out.printLine(countLine(tally.copied));
    s_.errorLevel = tally.copied == 0 || tally.failed ? 1 : 0;
  }

 private:
  // A DOS error in locating a path: the message, and false.
  bool located(char drive, Access access, dos::Located& at, const dos::DosPath& path, const std::string& missing) {
    try {
      return withCriticalErrors(s_, drive, access, [&] { at = s_.paths.locate(path, dos_error::pathNotFound); });
    } catch (const DosError& error) {
      s_.out.printLine(error.number() == dos_error::deviceUnavailable ? "Invalid drive specification" : missing);
      return false;
    }
  }

  bool listed(const dos::Located& at, std::vector<DosEntry>& entries) {
    try {
      return withCriticalErrors(s_, at.drive, Access::read, [&] { entries = dos::DosPaths::entries(at, false); });
    } catch (const DosError&) {
      return false;
    }
  }

  bool opened(const dos::Located& at, std::shared_ptr<const dos::FolderReader>& folder) {
    try {
      return withCriticalErrors(s_, at.drive, Access::read, [&] { folder = at.volume->openForReading(at.folder); });
    } catch (const DosError&) {
      return false;
    }
  }

  bool findSources(const CopyName& source, Sources& out) {
    const std::string& text = source.text;
    bool textMode = textModeOf(source.mode, joining_);
    const std::string notFound = "File not found - " + dos::upperAscii(text);
    if (std::optional<std::string> device = deviceNamed(text)) {
      if (*device != "CON" && *device != "NUL") {  // nothing is attached to the others
        s_.out.printLine(notFound);
        return false;
      }
      CopyPart part;
      part.textMode = textMode;
      part.fromConsole = *device == "CON";
      out.parts.push_back(std::move(part));
      out.shown.push_back(*device);
      return true;
    }
    dos::DosPath path = dos::parseDosPath(text);
    dos::Located at;
    if (!located(s_.paths.driveOf(path), Access::read, at, path, notFound)) return false;
    std::string shownFolder = typedFolderPart(text);
    std::string pattern = at.last.empty() ? "*.*" : at.last;
    out.several = at.last.empty() || dos::hasWildcards(pattern);

    out.at = at;
    std::vector<DosEntry> entries;
    if (!listed(at, entries)) return false;
    auto name = dos::parseDosName(pattern, true);
    if (name && !out.several) {
      for (const DosEntry& entry : entries) {
        if (entry.isFolder && entry.name == *name) {  // a folder stands for all its files
          at.folder.push_back(entry.hostName);
          out.at = at;
          shownFolder = dos::upperAscii(text) + "\\";
          out.several = true;
          name = dos::DosName{"*", "*"};
          if (!listed(at, entries)) return false;
          break;
        }
      }
    }
    std::shared_ptr<const dos::FolderReader> folder;
    if (name && !opened(at, folder)) return false;
    if (name)
      for (DosEntry& entry : entries)
        if (!entry.isFolder && dos::matchesPattern(entry.name, *name)) {
          out.parts.push_back({at.drive, folder, entry.hostName, textMode, false, {}});
          out.shown.push_back(shownFolder + shownName(entry.name));
        }
    if (out.parts.empty()) s_.out.printLine(notFound);
    return !out.parts.empty();
  }

  bool findTarget(Target& out, const std::vector<Sources>& sources) {
    const CopyPart& first = sources.front().parts.front();
    std::optional<CopyName> given = args_.target;
    out.endMark = textModeOf(given ? given->mode : CopyMode::unset, joining_);
    if (!given && joining_) {  // "COPY A+B" adds B to A
      if (!first.folder) {
        s_.out.printLine("Required parameter missing");
        return false;
      }
      out.kind = Target::Kind::file;
      out.at = sources.front().at;
      out.name = first.hostName;
      return true;
    }
    const std::string text = given ? given->text : ".";
    if (std::optional<std::string> device = deviceNamed(text)) {
      if (*device != "CON" && *device != "NUL") {
        s_.out.printLine("File creation error");
        return false;
      }
      out.kind = *device == "NUL" ? Target::Kind::nul : Target::Kind::con;
      return true;
    }
    dos::DosPath path = dos::parseDosPath(text);
    if (!located(s_.paths.driveOf(path), Access::write, out.at, path, "Invalid directory")) return false;
    if (out.at.last.empty() || out.at.last == "*.*" || out.at.last == "*") return true;
    auto name = dos::parseDosName(out.at.last, true);
    if (!name) {
      s_.out.printLine("File creation error");
      return false;
    }
    if (dos::hasWildcards(out.at.last)) {
      out.kind = Target::Kind::pattern;
      out.name = out.at.last;
      return true;
    }
    std::vector<DosEntry> entries;
    if (!listed(out.at, entries)) return false;
    out.kind = Target::Kind::file;
    out.name = out.at.last;
    for (const DosEntry& entry : entries) {
      if (entry.name != *name) continue;
      if (entry.isFolder) {
        out.kind = Target::Kind::folder;
        out.at.folder.push_back(entry.hostName);
        return true;
      }
      out.name = entry.hostName;
    }
    // Several files onto one file name would leave only the last one:
    // refused, where DOS would join them.
    if (!joining_ && sources.front().several) {
      s_.out.printLine("Invalid directory");
      return false;
    }
    return true;
  }

  // The target of a file named `sourceName` ("" for a device's text): its
  // host name in the target folder, or blocked.
  void nameTarget(CopyJob& job, const std::string& sourceName, const Target& target,
                  const std::map<std::string, DosEntry>& existing) {
    std::string wanted = target.kind == Target::Kind::file      ? target.name
                         : target.kind == Target::Kind::pattern ? dos::renamedByPattern(sourceName, target.name)
                                                                : sourceName;
    auto name = dos::parseDosName(wanted);
    if (!name || dos::isDeviceName(*name)) {
      job.blocked = true;
      return;
    }
    auto it = existing.find(keyOf(*name));
    job.blocked = it != existing.end() && it->second.isFolder;
    job.targetExists = it != existing.end() && !it->second.isFolder;
    job.target = it != existing.end() ? it->second.hostName : wanted;
  }

  std::vector<CopyJob> makeJobs(const std::vector<Sources>& sources, const Target& target,
                                const std::map<std::string, DosEntry>& existing) {
    std::vector<CopyJob> jobs;
    if (joining_) {
      CopyJob job;
      for (const Sources& source : sources) {
        job.parts.insert(job.parts.end(), source.parts.begin(), source.parts.end());
        job.shown.insert(job.shown.end(), source.shown.begin(), source.shown.end());
      }
      job.endMark = target.endMark;
      nameTarget(job, job.parts.front().hostName, target, existing);
      jobs.push_back(std::move(job));
      return jobs;
    }
    const Sources& source = sources.front();
    for (std::size_t i = 0; i < source.parts.size(); ++i) {
      CopyJob job;
      job.parts = {source.parts[i]};
      job.endMark = target.endMark;
      job.shown = {source.shown[i]};
      nameTarget(job, source.parts[i].hostName, target, existing);
      jobs.push_back(std::move(job));
    }
    return jobs;
  }

  CopyTally copyAll(const std::vector<Sources>& sources, const Target& target) {
    bool showNames = joining_ || sources.front().several;
    std::map<std::string, DosEntry> existing;
    bool onDevice = target.kind == Target::Kind::nul || target.kind == Target::Kind::con;
    if (!onDevice) {
      std::vector<DosEntry> entries;
      if (!listed(target.at, entries)) return {0, true};
      for (DosEntry& entry : entries) existing.emplace(keyOf(entry.name), std::move(entry));
    }
    std::vector<CopyJob> jobs = makeJobs(sources, target, existing);
    for (CopyJob& job : jobs)
      for (CopyPart& part : job.parts)
        if (part.fromConsole) part.text = readConsoleText(s_.con);
    if (onDevice) return runOntoDevice(s_, jobs, showNames, target.kind == Target::Kind::con);

    std::unique_ptr<dos::FolderWriter> writer;
    try {
      withCriticalErrors(s_, target.at.drive, Access::write,
                         [&] { writer = target.at.volume->openForWriting(target.at.folder); });
    } catch (const DosError&) {
    }
    if (!writer) {
      s_.out.printLine("File creation error");
      return {0, true};
    }
    CopyBatch batch(std::move(writer), target.at.drive);
    return runCopies(s_, batch, jobs, showNames);
  }

  Session& s_;
  CopyArguments args_;
  bool joining_ = false;
};

}  // namespace

void copyCommand(Session& session, std::string_view rest) { Copy(session, parseCopyArguments(rest)).run(); }

}  // namespace command
