/*
 * Keeps a process-wide table of the temporary files in existence, so that they can be unlinked at
 * a sudden end, even from a signal handler. A TemporaryFileCreation brackets the making of a file
 * and a TemporaryFileEntry holds its slot while it lives. Ordinary threads claim slots under a
 * mutex; removeTemporaryFilesNow takes no lock and allocates nothing, and relies on atomics alone.
 * Files left by processes that died without this are found by the owner in their names and swept
 * separately.
 */
#include "temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace dos {

// One registered file. The signal side reads a slot only while `state` says
// it holds a file and `generation` is unchanged around the read, so a slot
// being refilled by another thread is skipped, never half read.
struct Slot {
  enum : int { free = 0, busy = 1, holding = 2 };
  std::atomic<int> state{free};
  std::atomic<unsigned> generation{0};
  // Borrowed: the folder must stay open as long as the entry lives, or the unlink would go to
  // whatever reuses the number.
  std::atomic<int> folderFd{-1};
  // Atomic by character, so that reading while another thread writes is no data race.
  std::atomic<char> name[NAME_MAX + 1] = {};
};

namespace {

constexpr std::size_t slotsPerChunk = 64;

struct Chunk {
  Slot slots[slotsPerChunk];
  Chunk* next = nullptr;
};

// Chunks are never freed, so the signal side may walk them at any moment.
std::atomic<Chunk*> chunks{nullptr};
std::atomic<bool> ending{false};
std::atomic<int> creationsUnderWay{0};
std::mutex claimMutex;
std::vector<Slot*> freeSlots;  // guarded by claimMutex

Slot* claimSlot() {
  std::lock_guard<std::mutex> lock(claimMutex);
  if (freeSlots.empty()) {
    auto* chunk = new Chunk;
    chunk->next = chunks.load(std::memory_order_relaxed);
    for (Slot& slot : chunk->slots) freeSlots.push_back(&slot);
    // Published last, with release: a walker that sees the chunk also sees its `next` and its free
    // slots.
    chunks.store(chunk, std::memory_order_release);
  }
  Slot* slot = freeSlots.back();
  freeSlots.pop_back();
  return slot;
}

void releaseSlot(Slot* slot) {
  std::lock_guard<std::mutex> lock(claimMutex);
  freeSlots.push_back(slot);
}

}  // namespace

TemporaryFileEntry::TemporaryFileEntry(int folderFd, const std::string& name) : slot_(claimSlot()) {
  slot_->state.store(Slot::busy, std::memory_order_relaxed);
  slot_->generation.fetch_add(1, std::memory_order_acq_rel);
  slot_->folderFd.store(folderFd, std::memory_order_relaxed);
  std::size_t length = std::min<std::size_t>(name.size(), NAME_MAX);
  for (std::size_t i = 0; i < length; ++i) slot_->name[i].store(name[i], std::memory_order_relaxed);
  slot_->name[length].store('\0', std::memory_order_relaxed);
  // Release order makes the folder and name visible to whoever reads `holding`.
  slot_->state.store(Slot::holding, std::memory_order_release);
}

TemporaryFileEntry::~TemporaryFileEntry() {
  slot_->state.store(Slot::busy, std::memory_order_release);
  slot_->generation.fetch_add(1, std::memory_order_acq_rel);
  slot_->state.store(Slot::free, std::memory_order_release);
  // Last, as another thread may claim and refill the slot from here on.
  releaseSlot(slot_);
}

TemporaryFileCreation::TemporaryFileCreation() {
  // Counted before `ending` is read, while the remover sets `ending` before it reads the count. So
  // either this creation is refused or the remover sees it and waits.
  creationsUnderWay.fetch_add(1, std::memory_order_seq_cst);
  allowed_ = !ending.load(std::memory_order_seq_cst);
}

TemporaryFileCreation::~TemporaryFileCreation() { creationsUnderWay.fetch_sub(1, std::memory_order_seq_cst); }

void removeTemporaryFilesNow() noexcept {
  // A signal handler must leave errno as the interrupted code had it.
  int savedErrno = errno;
  ending.store(true, std::memory_order_seq_cst);
  // The thread this runs on may itself be inside a creation: so a bound.
  for (int waited = 0; waited < 200 && creationsUnderWay.load(std::memory_order_seq_cst) > 0; ++waited) {
    const timespec millisecond{0, 1'000'000};
    ::nanosleep(&millisecond, nullptr);
  }
  for (Chunk* chunk = chunks.load(std::memory_order_acquire); chunk; chunk = chunk->next) {
    for (Slot& slot : chunk->slots) {
      if (slot.state.load(std::memory_order_acquire) != Slot::holding) continue;
      unsigned generation = slot.generation.load(std::memory_order_acquire);
      int folderFd = slot.folderFd.load(std::memory_order_relaxed);
      char name[NAME_MAX + 1];
      for (std::size_t i = 0; i <= NAME_MAX; ++i) name[i] = slot.name[i].load(std::memory_order_relaxed);
      // A copy mixed from two names might lack its terminator.
      name[NAME_MAX] = '\0';
      // A slot refilled during the copy has another generation, even if it is holding again.
      if (slot.state.load(std::memory_order_acquire) != Slot::holding ||
          slot.generation.load(std::memory_order_acquire) != generation)
        continue;
      ::unlinkat(folderFd, name, 0);
    }
  }
  errno = savedErrno;
}

void sweepLeftoverTemporaryFiles(int folderFd) noexcept {
  // A new open, not a dup(), so that the listing has its own position and closedir() leaves
  // folderFd open.
  int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), ::closedir);
  if (!dir) {
    ::close(fd);
    return;
  }
  // Collected first, since unlinking during readdir() may disturb the listing.
  std::vector<std::string> leftovers;
  pid_t self = ::getpid();
  while (const dirent* d = ::readdir(dir.get())) {
    if (d->d_type != DT_REG && d->d_type != DT_UNKNOWN) continue;
    auto owner = static_cast<pid_t>(temporaryNameOwner(d->d_name));
    // Zero or a negative number would make kill() address process groups.
    if (owner <= 0 || owner == self) continue;
    // EPERM: it exists, as another user's process.
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    leftovers.emplace_back(d->d_name);
  }
  // Failures are ignored: another process may have swept the same file.
  for (const std::string& name : leftovers) ::unlinkat(folderFd, name.c_str(), 0);
}

}  // namespace dos
