// The registry and the sweep of temporary files on Windows. A console
// control event (Ctrl-C, Ctrl-Break, the window closed) runs its handler on
// a thread of its own while the others go on, so a lock guards the
// registry; DeleteFileW removes a file that a thread still holds open, since
// every temporary file is opened with FILE_SHARE_DELETE: it goes when the
// last handle does, at the latest as the process ends.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include "temporary_files.h"
#include "wide_text.h"

namespace dos {

struct Slot {
  std::filesystem::path file;
};

namespace {

std::mutex registryMutex;
std::set<Slot*> registered;  // guarded by registryMutex
std::atomic<bool> ending{false};
std::atomic<int> creationsUnderWay{0};

// Whether a process of this id runs; one we may not look at is someone's,
// alive.
bool processExists(DWORD pid) {
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  ::CloseHandle(process);
  return running;
}

// A file of ours that a commit had already made read-only goes too.
void removeFile(const std::filesystem::path& file) {
  DWORD attributes = ::GetFileAttributesW(file.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    ::SetFileAttributesW(file.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  ::DeleteFileW(file.c_str());
}

}  // namespace

TemporaryFileEntry::TemporaryFileEntry(const std::filesystem::path& file) : slot_(new Slot{file}) {
  std::lock_guard<std::mutex> lock(registryMutex);
  registered.insert(slot_);
}

TemporaryFileEntry::~TemporaryFileEntry() {
  {
    std::lock_guard<std::mutex> lock(registryMutex);
    registered.erase(slot_);
  }
  delete slot_;
}

TemporaryFileCreation::TemporaryFileCreation() {
  creationsUnderWay.fetch_add(1, std::memory_order_seq_cst);
  allowed_ = !ending.load(std::memory_order_seq_cst);
}

TemporaryFileCreation::~TemporaryFileCreation() { creationsUnderWay.fetch_sub(1, std::memory_order_seq_cst); }

void removeTemporaryFilesNow() noexcept {
  ending.store(true, std::memory_order_seq_cst);
  // The thread this runs on may itself be inside a creation: so a bound.
  for (int waited = 0; waited < 200 && creationsUnderWay.load(std::memory_order_seq_cst) > 0; ++waited) ::Sleep(1);
  std::lock_guard<std::mutex> lock(registryMutex);
  for (Slot* slot : registered) removeFile(slot->file);
}

UniqueHandle createTemporaryBeside(const std::filesystem::path& target, unsigned long share,
                                   std::filesystem::path& made, std::unique_ptr<TemporaryFileEntry>& entry) {
  const std::string name = utf8FromWide(target.filename().native());
  for (;;) {
    made = target.parent_path() / wideFromUtf8(temporaryNameFor(name));
    entry = std::make_unique<TemporaryFileEntry>(made);
    TemporaryFileCreation making;
    if (!making.allowed()) {
      entry.reset();
      ::SetLastError(ERROR_OPERATION_ABORTED);
      return UniqueHandle();
    }
    UniqueHandle file(::CreateFileW(made.c_str(), GENERIC_READ | GENERIC_WRITE, share | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (file.valid()) return file;
    DWORD code = ::GetLastError();
    entry.reset();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      ::SetLastError(code);
      return file;
    }
  }
}

void sweepLeftoverTemporaryFiles(const std::filesystem::path& folder) noexcept {
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileExW((folder / L".*.mlog-*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                     nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::filesystem::path> leftovers;
  DWORD self = ::GetCurrentProcessId();
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    auto owner = static_cast<DWORD>(temporaryNameOwner(utf8FromWide(found.cFileName)));
    if (owner != 0 && owner != self && !processExists(owner)) leftovers.push_back(folder / found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  for (const std::filesystem::path& file : leftovers) removeFile(file);
}

}  // namespace dos
