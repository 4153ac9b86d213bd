/*
 * Carries out COPY from its words to the final count: parse, find the sources, settle the target,
 * plan the jobs, then run them. copyCommand goes on only while these steps succeed, and copyAll
 * chooses between a device and a folder, which needs a list of its present files and a writer. The
 * tally brings back both the count shown and what decides ERRORLEVEL.
 */
#include "copy_command.h"

#include <cstdio>

#include "console_input.h"
#include "copy_batch.h"
#include "copy_lookups.h"
#include "copy_plan.h"
#include "copy_run.h"
#include "critical_error.h"

namespace command {

namespace {

std::string countLine(std::size_t copied) {
  char line[40];
  std::snprintf(line, sizeof line, "%9zu file(s) copied", copied);
  return line;
}

CopyTally copyAll(InterpreterState& state, const std::vector<CopySources>& sources, const CopyTarget& target,
                  bool joining) {
  bool showNames = joining || sources.front().several;
  // Stays empty for a device, which has no folder to list.
  std::map<std::string, dos::DosEntry> existing;
  if (!target.onDevice()) {
    std::vector<dos::DosEntry> entries;
    if (!listForCopy(state, target.at, entries)) return {0, true};
    for (dos::DosEntry& entry : entries) existing.emplace(dos::dosLookupKey(entry.name), std::move(entry));
  }
  std::vector<CopyJob> jobs = planJobs(sources, target, existing, joining);
  // Console text is read in full here, before a writer is opened or a job runs.
  for (CopyJob& job : jobs)
    for (CopyPart& part : job.parts)
      if (part.fromConsole) part.text = readConsoleText(state.con);
  if (target.onDevice()) return runOntoDevice(state, jobs, showNames, target.kind == CopyTarget::Kind::con);

  std::unique_ptr<dos::FolderWriter> writer;
  attempt(state, target.at.drive, dos::Access::write,
          [&] { writer = target.at.volume->openForWriting(target.at.folder); });
  if (!writer) {
    state.out.printLine("File creation error");
    return {0, true};
  }
  CopyBatch batch(std::move(writer), target.at.drive);
  return runCopies(state, batch, jobs, showNames);
}

}  // namespace

void copyCommand(InterpreterState& state, std::string_view rest) {
  CopyArguments args = parseCopyArguments(rest);
  if (!args.error.empty()) {
    state.out.printLine(args.error);
    state.errorLevel = 1;
    return;
  }
  bool joining = args.sources.size() > 1;
  // Starts as failed, so a source or target that is not found still prints a count of 0 and sets
  // ERRORLEVEL 1.
  CopyTally tally{0, true};
  std::vector<CopySources> sources(args.sources.size());
  bool found = true;
  for (std::size_t i = 0; i < sources.size() && found; ++i)
    found = findSources(state, args.sources[i], joining, sources[i]);
  CopyTarget target;
  if (found && findTarget(state, args.target, sources, joining, target))
    tally = copyAll(state, sources, target, joining);
  state.out.printLine(countLine(tally.copied));
  state.errorLevel = tally.copied == 0 || tally.failed ? 1 : 0;
}

}  // namespace command
