/*
 * Turns one source name into the parts to read and the names to show, two lists filled in step
 * because planJobs pairs them by index. A device gives one part with no folder. Other names are
 * located and listed, a plain name that matches a folder is widened to its files, and the matching
 * entries share one folder reader.
 */
#include "copy_lookups.h"
#include "copy_plan.h"

namespace command {

namespace {

// The folder part of a path as typed, shown before each file name, upper
// case as COMMAND.COM shows what it was given.
std::string typedFolderPart(const std::string& text) {
  // c:\dos\a.txt gives C:\DOS\, c:a.txt gives C: and a.txt gives nothing.
  std::size_t slash = text.rfind('\\');
  if (slash != std::string::npos) return dos::upperAscii(text.substr(0, slash + 1));
  return text.size() >= 2 && text[1] == ':' ? dos::upperAscii(text.substr(0, 2)) : "";
}

}  // namespace

bool findSources(InterpreterState& state, const CopyName& source, bool joining, CopySources& out) {
  const std::string& text = source.text;
  bool textMode = textModeOf(source.mode, joining);
  const std::string notFound = "File not found - " + dos::upperAscii(text);
  if (std::optional<std::string> device = deviceNamed(text)) {
    if (*device != "CON" && *device != "NUL") {  // nothing is attached to the others
      state.out.printLine(notFound);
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
  if (!locateForCopy(state, path, dos::Access::read, notFound, at)) return false;
  std::string shownFolder = typedFolderPart(text);
  std::string pattern = at.last.empty() ? "*.*" : at.last;
  out.several = at.last.empty() || dos::hasWildcards(pattern);

  std::vector<dos::DosEntry> entries;
  if (!listForCopy(state, at, entries)) return false;
  auto name = dos::parseDosName(pattern, true);
  if (name && !out.several) {
    for (const dos::DosEntry& entry : entries) {
      if (entry.isFolder && dos::sameDosName(entry.name, *name)) {  // a folder stands for all its files
        at.folder.push_back(entry.hostName);
        shownFolder = dos::upperAscii(text) + "\\";
        out.several = true;
        name = dos::DosName{"*", "*"};
        // This replaces the entries the loop is walking, so the loop must end at once and entry
        // must not be used again.
        if (!listForCopy(state, at, entries)) return false;
        break;
      }
    }
  }
  out.at = at;
  std::shared_ptr<const dos::FolderReader> folder;
  // Opened only now, since at.folder may have just grown by the inner folder. A pattern that is no
  // DOS name opens nothing and ends as not found below.
  if (name && !openForCopy(state, at, folder)) return false;
  if (name)
    for (dos::DosEntry& entry : entries)
      if (!entry.isFolder && dos::matchesPattern(entry.name, *name)) {
        out.parts.push_back({at.drive, folder, entry.hostName, entry.spelling, textMode, false, {}});
        out.shown.push_back(shownFolder + dos::dosNameText(entry.name));
      }
  if (out.parts.empty()) state.out.printLine(notFound);
  return !out.parts.empty();
}

}  // namespace command
