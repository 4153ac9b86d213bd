/*
 * Keeps one entry per case-folded DOS name in a sorted map until take() moves them out and empties
 * it.
 */
#include "dos_entries.h"

namespace dos {

void DosEntryCollector::add(const std::string& hostName, bool isFolder) {
  auto name = dosNameOf(hostName);
  if (!name || isDeviceName(*name)) return;  // the device hides the file
  std::string key = dosLookupKey(*name);
  auto it = seen_.find(key);
  // LOG.DAT wins over log.dat whichever comes first, since 'L' (4Ch) sorts before 'l' (6Ch).
  if (it != seen_.end() && it->second.hostName < hostName) return;
  seen_[key] = DosEntry{hostName, *name, isFolder, dosSpellingOf(hostName).value_or(hostName)};
}

std::vector<DosEntry> DosEntryCollector::take() {
  std::vector<DosEntry> out;
  out.reserve(seen_.size());
  for (auto& [key, entry] : seen_) out.push_back(std::move(entry));
  seen_.clear();
  return out;
}

}  // namespace dos
