// A child for the Windows FAT kill tests, which end it from outside with
// TerminateProcess:
//   backup IMAGE FROM STOP EVENT   backs up every file of the host folder
//                                  FROM into MNTDATA of the FAT image IMAGE,
//                                  in name order, in one transaction, in the
//                                  write mode the image calls for (and
//   backup-each ...                the same, a transaction for each file).
//                                  With STOP above 0, right
//                                  before its write or flush number STOP it
//                                  sets the named event EVENT and waits to be
//                                  killed (a minute at most, then exit 3).
// Exit code: the number of writes and flushes the backup made (STOP 0), 2
// when the backup failed.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fat_time.h"
#include "fat_transaction.h"
#include "fat_volume.h"
#include "file_helpers.h"

namespace {

namespace fs = std::filesystem;

int backup(const fs::path& image, const fs::path& from, bool commitEach, unsigned long stop,
           const std::wstring& eventName) {
  HANDLE event = stop ? ::OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName.c_str()) : nullptr;
  if (stop && !event) return 2;
  unsigned long writes = 0;
  dos::fat::OpenOptions options;
  options.writable = true;
  options.beforeWrite = [&] {
    if (++writes != stop) return;
    ::SetEvent(event);
    ::Sleep(60'000);
    std::_Exit(3);
  };
  try {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    dos::fat::Volume volume(image, options);
    const dos::fat::FolderPath mntdata{*dos::parseDosName("MNTDATA")};
    std::optional<dos::fat::Transaction> transaction;
    for (const fs::path& file : files) {
      if (!transaction) transaction.emplace(volume);
      transaction->writeFile(mntdata, *dos::parseDosName(file.filename().string()), mlogtest::slurp(file),
                             dos::fat::dosTimestamp(1710494431));
      if (commitEach) {
        transaction->commit();
        transaction.reset();
      }
    }
    if (transaction) transaction->commit();
  } catch (...) {
    return 2;
  }
  return static_cast<int>(writes);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> args(argv + 1, argv + argc);
  if (args.size() == 5 && (args[0] == L"backup" || args[0] == L"backup-each"))
    return backup(args[1], args[2], args[0] == L"backup-each", std::wcstoul(args[3].c_str(), nullptr, 10), args[4]);
  return 1;
}
