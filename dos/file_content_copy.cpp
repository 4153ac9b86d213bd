#include "file_content_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

#include "dos_host_errors.h"

namespace dos {

namespace {

constexpr std::size_t bufferSize = 1 << 17;

// [offset, end) of the source into the same place of the target, through a buffer.
void copyThroughBuffer(ReadFile& from, StagedFile& to, std::uint64_t offset, std::uint64_t end, int toFd) {
  // No larger than the file: most are small, and a buffer is not zeroed for nothing.
  const std::size_t size = static_cast<std::size_t>(std::clamp<std::uint64_t>(end - offset, 1, bufferSize));
  std::unique_ptr<char[]> buffer(new char[size]);
  while (offset < end) {
    std::size_t n;
    try {
      n = from.readAt(offset, buffer.get(), static_cast<std::size_t>(std::min<std::uint64_t>(size, end - offset)));
    } catch (const DosError& error) {
      throw SourceReadFailure(error.number());
    }
    if (n == 0) return;
    if (toFd >= 0) {
      for (std::size_t done = 0; done < n;) {
        ssize_t w = ::pwrite(toFd, buffer.get() + done, n - done, static_cast<off_t>(offset + done));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) throwHostError(errno, Access::write);
        done += static_cast<std::size_t>(w);
      }
    } else {
      to.write(buffer.get(), n);
    }
    offset += n;
  }
}

// [offset, end) by the kernel; false when it cannot copy between these two,
// with `offset` left where it stopped.
bool kernelCopy(int fromFd, int toFd, std::uint64_t& offset, std::uint64_t end) {
  while (offset < end) {
    loff_t in = static_cast<loff_t>(offset), out = in;
    ssize_t n = ::copy_file_range(fromFd, &in, toFd, &out, static_cast<std::size_t>(end - offset), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) return false;
    if (n < 0) throwHostError(errno, Access::write);
    if (n == 0) {  // the source shrank meanwhile
      offset = end;
      return true;
    }
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

void copyRange(ReadFile& from, StagedFile& to, std::uint64_t offset, std::uint64_t end) {
  int fromFd = from.hostDescriptor(), toFd = to.hostDescriptor();
  if (fromFd >= 0 && toFd >= 0 && kernelCopy(fromFd, toFd, offset, end)) return;
  copyThroughBuffer(from, to, offset, end, toFd);
}

// Fewer blocks than its size says: holes, which SEEK_DATA and SEEK_HOLE find.
bool isSparse(const FileFacts& facts) { return facts.allocated < facts.size; }

}  // namespace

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
  for (std::uint64_t offset = 0; offset < facts.size;) {
    off_t data = ::lseek(fromFd, static_cast<off_t>(offset), SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // only a hole is left
    if (data < 0) throw SourceReadFailure(dosErrorFromErrno(errno, Access::read));
    off_t hole = ::lseek(fromFd, data, SEEK_HOLE);
    if (hole < 0) throw SourceReadFailure(dosErrorFromErrno(errno, Access::read));
    std::uint64_t end = std::min<std::uint64_t>(static_cast<std::uint64_t>(hole), facts.size);
    copyRange(from, to, static_cast<std::uint64_t>(data), end);
    offset = end;
  }
  if (::ftruncate(toFd, static_cast<off_t>(facts.size)) != 0) throwHostError(errno, Access::write);
}

}  // namespace dos
