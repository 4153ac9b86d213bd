/*
 * Settles where a COPY writes, then builds its jobs. findTarget picks a folder, file, pattern or
 * device; planJobs makes one job for each source file, or a single one when joining, and has
 * nameTarget look each wanted name up in `existing`, which must therefore describe the folder in
 * target.at.
 */
#include "copy_lookups.h"
#include "copy_plan.h"

namespace command {

namespace {

// The target of a file whose DOS name is `sourceName` ("" for a device's
// text): its host name in the target folder, or blocked.
void nameTarget(CopyJob& job, const std::string& sourceName, const CopyTarget& target,
                const std::map<std::string, dos::DosEntry>& existing) {
  // From A.TXT, the file target B.DOC wants B.DOC and the pattern *.BAK wants A.BAK; a folder or
  // device keeps A.TXT.
  std::string wanted = target.kind == CopyTarget::Kind::file      ? target.name
                       : target.kind == CopyTarget::Kind::pattern ? dos::renamedByPattern(sourceName, target.name)
                                                                  : sourceName;
  auto name = dos::parseDosName(wanted);
  // Blocking stops this one job: runCopies prints "File creation error" and goes on to the next.
  // runOntoDevice does not look at the flag, so text from CON can still go to NUL.
  if (!name || dos::isDeviceName(*name)) {
    job.blocked = true;
    return;
  }
  auto it = existing.find(dos::dosLookupKey(*name));
  job.blocked = it != existing.end() && it->second.isFolder;
  // failureMessage uses this to tell "Access denied" from "File creation error" when a write is
  // refused.
  job.targetExists = it != existing.end() && !it->second.isFolder;
  // A new name is spelled as the target's host spells names; CON and NUL have no folder.
  job.target = it != existing.end() ? it->second.hostName
               : target.onDevice()  ? wanted
                                    : target.at.volume->hostNameFor(wanted);
}

}  // namespace

bool findTarget(InterpreterState& state, const std::optional<CopyName>& given, const std::vector<CopySources>& sources,
                bool joining, CopyTarget& out) {
  // Needs at least one source with at least one part, which findSources guarantees when it returns
  // true.
  const CopyPart& first = sources.front().parts.front();
  // The target's own mode decides the end mark: a join with no mode on the target gets a Ctrl-Z,
  // and /B there prevents it.
  out.endMark = textModeOf(given ? given->mode : CopyMode::unset, joining);
  if (!given && joining) {  // "COPY A+B" adds B to A
    // Text from a device has no folder, so there is no first file to write the result back to.
    if (!first.folder) {
      state.out.printLine("Required parameter missing");
      return false;
    }
    out.kind = CopyTarget::Kind::file;
    out.at = sources.front().at;
    out.name = first.spelling;
    return true;
  }
  const std::string text = given ? given->text : ".";
  if (std::optional<std::string> device = deviceNamed(text)) {
    if (*device != "CON" && *device != "NUL") {
      state.out.printLine("File creation error");
      return false;
    }
    out.kind = *device == "NUL" ? CopyTarget::Kind::nul : CopyTarget::Kind::con;
    return true;
  }
  dos::DosPath path = dos::parseDosPath(text);
  if (!locateForCopy(state, path, dos::Access::write, "Invalid directory", out.at)) return false;
  // kind still has its default, folder, so each file goes in under its own name.
  if (out.at.last.empty() || out.at.last == "*.*" || out.at.last == "*") return true;
  auto name = dos::parseDosName(out.at.last, true);
  if (!name) {
    state.out.printLine("File creation error");
    return false;
  }
  if (dos::hasWildcards(out.at.last)) {
    out.kind = CopyTarget::Kind::pattern;
    out.name = out.at.last;
    return true;
  }
  std::vector<dos::DosEntry> entries;
  if (!listForCopy(state, out.at, entries)) return false;
  out.kind = CopyTarget::Kind::file;
  out.name = out.at.last;
  for (const dos::DosEntry& entry : entries) {
    if (!dos::sameDosName(entry.name, *name)) continue;
    if (entry.isFolder) {
      out.kind = CopyTarget::Kind::folder;
      // The matched folder becomes the target folder: COPY A.TXT SUB writes SUB\A.TXT.
      out.at.folder.push_back(entry.hostName);
      return true;
    }
    // A file already there lends its spelling in place of the typed one.
    out.name = entry.spelling;
  }
  // Several files onto one file name would leave only the last one:
  // refused, where DOS would join them.
  if (!joining && sources.front().several) {
    state.out.printLine("Invalid directory");
    return false;
  }
  return true;
}

std::vector<CopyJob> planJobs(const std::vector<CopySources>& sources, const CopyTarget& target,
                              const std::map<std::string, dos::DosEntry>& existing, bool joining) {
  std::vector<CopyJob> jobs;
  if (joining) {
    CopyJob job;
    for (const CopySources& source : sources) {
      job.parts.insert(job.parts.end(), source.parts.begin(), source.parts.end());
      job.shown.insert(job.shown.end(), source.shown.begin(), source.shown.end());
    }
    job.endMark = target.endMark;
    // The first part names the result where the target does not: A.TXT+B.TXT into a folder makes
    // A.TXT.
    nameTarget(job, job.parts.front().spelling, target, existing);
    jobs.push_back(std::move(job));
    return jobs;
  }
  const CopySources& source = sources.front();
  for (std::size_t i = 0; i < source.parts.size(); ++i) {
    CopyJob job;
    job.parts = {source.parts[i]};
    job.endMark = target.endMark;
    job.shown = {source.shown[i]};
    nameTarget(job, source.parts[i].spelling, target, existing);
    jobs.push_back(std::move(job));
  }
  return jobs;
}

}  // namespace command
