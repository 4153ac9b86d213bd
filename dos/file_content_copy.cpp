#include "file_content_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "dos_host_errors.h"

namespace dos {

namespace {

// All `n` bytes at `offset`: 0, or the errno of the write that failed.
int writeAllAt(int fd, std::uint64_t offset, const char* data, std::size_t n) {
  for (std::size_t done = 0; done < n;) {
    ssize_t w = ::pwrite(fd, data + done, n - done, static_cast<off_t>(offset + done));
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return errno;
    done += static_cast<std::size_t>(w);
  }
  return 0;
}

// [offset, end) of the source into the same place of the target, through a buffer.
void copyThroughBuffer(ReadFile& from, StagedFile& to, std::uint64_t offset, std::uint64_t end, int toFd) {
  readThroughBuffer(from, offset, end, [&](const char* data, std::size_t n, std::uint64_t at) {
    if (toFd < 0)
      to.write(data, n);
    else if (int error = writeAllAt(toFd, at, data, n))
      throwHostError(error, Access::write);
  });
}

// [from, to) by the kernel, with `from` moved on as it goes; false when it
// cannot copy between these two, at `from`.
bool kernelCopy(int in, int out, std::uint64_t& from, std::uint64_t to, DescriptorCopy& result) {
  while (from < to) {
    auto inAt = static_cast<loff_t>(from), outAt = inAt;
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(to - from, 1u << 30));
    ssize_t n = ::copy_file_range(in, &inAt, out, &outAt, want, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) return false;
    if (n < 0) result.error = errno;
    if (n == 0) result.sourceEnded = true;
    if (n <= 0) return true;
    from += static_cast<std::uint64_t>(n);
  }
  return true;
}

void throwFailure(const DescriptorCopy& copy) {
  if (copy.error == 0) return;
  if (copy.side == Access::read) throw SourceReadFailure(dosErrorFromErrno(copy.error, Access::read));
  throwHostError(copy.error, Access::write);
}

void copyRange(ReadFile& from, StagedFile& to, std::uint64_t offset, std::uint64_t end) {
  int fromFd = from.hostDescriptor(), toFd = to.hostDescriptor();
  if (fromFd >= 0 && toFd >= 0)
    throwFailure(copyDescriptorRange(fromFd, toFd, offset, end));
  else
    copyThroughBuffer(from, to, offset, end, toFd);
}

// Fewer blocks than its size says: holes, which SEEK_DATA and SEEK_HOLE find.
bool isSparse(const FileFacts& facts) { return facts.allocated < facts.size; }

}  // namespace

DescriptorCopy copyDescriptorRange(int in, int out, std::uint64_t from, std::uint64_t to) {
  DescriptorCopy result;
  if (kernelCopy(in, out, from, to, result)) return result;
  std::size_t size;
  std::unique_ptr<char[]> buffer = copyBufferFor(from, to, size);
  while (from < to) {
    ssize_t n = ::pread(in, buffer.get(), static_cast<std::size_t>(std::min<std::uint64_t>(size, to - from)),
                        static_cast<off_t>(from));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {errno, Access::read};
    if (n == 0) return {0, Access::write, true};
    if (int error = writeAllAt(out, from, buffer.get(), static_cast<std::size_t>(n))) return {error, Access::write};
    from += static_cast<std::uint64_t>(n);
  }
  return result;
}

DescriptorCopy copyDescriptorRangeKeepingHoles(int in, int out, std::uint64_t from, std::uint64_t to,
                                               HoleSearchFailure onFailure) {
  const bool failing = onFailure == HoleSearchFailure::fails;
  for (std::uint64_t at = from; at < to;) {
    off_t data = ::lseek(in, static_cast<off_t>(at), SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // only a hole is left
    if (data < 0 && failing) return {errno, Access::read};
    if (data < 0) return copyDescriptorRange(in, out, at, to);  // no hole search here: copy it all
    off_t hole = ::lseek(in, data, SEEK_HOLE);
    if (hole < 0 && failing) return {errno, Access::read};
    std::uint64_t end = hole < 0 ? to : std::min<std::uint64_t>(static_cast<std::uint64_t>(hole), to);
    if (static_cast<std::uint64_t>(data) < end) {
      DescriptorCopy copy = copyDescriptorRange(in, out, static_cast<std::uint64_t>(data), end);
      if (copy.error != 0 || copy.sourceEnded) return copy;
    }
    at = std::max(end, static_cast<std::uint64_t>(data));
  }
  return {};
}

void copyFileContent(ReadFile& from, StagedFile& to) {
  const FileFacts& facts = from.facts();
  int fromFd = from.hostDescriptor(), toFd = to.hostDescriptor();
  // Files of the kernel's own (/proc, /sys) say they are empty and are not:
  // what one holds is what it gives until its end.
  if (facts.size == 0) {
    copyThroughBuffer(from, to, 0, UINT64_MAX, toFd);
    return;
  }
  if (!isSparse(facts) || fromFd < 0 || toFd < 0) {
    copyRange(from, to, 0, facts.size);
    return;
  }
  throwFailure(copyDescriptorRangeKeepingHoles(fromFd, toFd, 0, facts.size, HoleSearchFailure::fails));
  if (::ftruncate(toFd, static_cast<off_t>(facts.size)) != 0) throwHostError(errno, Access::write);
}

}  // namespace dos
