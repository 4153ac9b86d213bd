#include "dos_services.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <system_error>

#include "dos_command_runner.h"
#include "dos_drives.h"
#include "dos_error.h"
#include "dos_host_errors.h"
#include "dos_listing.h"
#include "dos_output_files.h"
#include "dos_paths.h"
#include "dos_screen_image.h"

namespace console {

struct DosServices::Impl {
  explicit Impl(const dos::DriveMap& driveMap) : drives(driveMap), paths(drives) {}
  dos::DriveMap drives;
  dos::DosPaths paths;
  dos::OutputFiles files;
  std::uint16_t loadSegment = 0;

  // The host path of a file named in DOS form: its folders must exist (76),
  // its name must be a DOS name (64); an existing host name of any case is
  // used, else the name as typed.
  std::filesystem::path filePath(std::string_view name, bool mustExist) const {
    dos::Located at = paths.locate(name, dos_error::pathNotFound);
    auto dosName = dos::parseDosName(at.last);
    if (!dosName) throw DosError(mustExist ? dos_error::fileNotFound : dos_error::badFileName);
    std::string host = dos::DosPaths::find(at.folder, *dosName);
    if (host.empty() && mustExist) throw DosError(dos_error::fileNotFound);
    return at.folder / (host.empty() ? at.last : host);
  }
};

namespace {
constexpr std::size_t maxImageFile = 7 + 0xFFFF;

std::string readPrefix(const std::filesystem::path& path, std::size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw DosError(errno == ENOENT ? dos_error::fileNotFound : dos::dosErrorFromErrno(errno, dos::Access::read));
  std::string data(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    ssize_t n = ::read(fd, data.data() + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      ::close(fd);
      throw DosError(dos::dosErrorFromErrno(error, dos::Access::read));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  data.resize(got);
  return data;
}

bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}
}  // namespace

DosServices::DosServices(TextConsole& console) : DosServices(console, dos::DriveMap::fromEnvironment()) {}

DosServices::DosServices(TextConsole& console, const dos::DriveMap& drives)
    : console_(console), impl_(new Impl(drives)) {}

DosServices::~DosServices() { delete impl_; }

void DosServices::listDirectory(std::string_view fileSpec) {
  console_.errors().run([&] {
    dos::DosPath path = dos::parseDosPath(fileSpec);
    char drive = impl_->paths.driveOf(path);
    impl_->paths.driveRoot(drive);  // no drive, no diskette: before any output
    console_.printLine(std::string(1, drive) + ":\\" + impl_->drives.currentDirectory(drive));

    dos::Located at = impl_->paths.locate(path, dos_error::fileNotFound);
    auto pattern = dos::parseDosName(at.last.empty() ? "*.*" : at.last, true);
    if (!pattern) throw DosError(dos_error::fileNotFound);
    std::vector<dos::DosEntry> matches;
    for (dos::DosEntry& entry : dos::DosPaths::entries(at.folder, !sameFolder(at.folder, at.root)))
      if (dos::matchesPattern(entry.name, *pattern)) matches.push_back(std::move(entry));
    if (matches.empty()) throw DosError(dos_error::fileNotFound);

    for (const std::string& line : dos::listingLines(matches)) console_.printLine(line);
    struct statvfs fs {};
    if (::statvfs(at.folder.c_str(), &fs) != 0) throw DosError(dos::dosErrorFromErrno(errno, dos::Access::read));
    console_.printLine(dos::freeBytesLine(static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize));
  });
}

void DosServices::openForOutput(std::string_view name, int fileNumber) {
  console_.errors().run([&] { impl_->files.open(fileNumber, impl_->filePath(name, false)); });
}

void DosServices::writeLine(int fileNumber, std::string_view text) {
  console_.errors().run([&] { impl_->files.writeLine(fileNumber, text); });
}

void DosServices::close(int fileNumber) {
  console_.errors().run([&] { impl_->files.close(fileNumber); });
}

void DosServices::closeAll() {
  for (int number = 1; number <= dos::OutputFiles::maxFiles; ++number)
    if (impl_->files.isOpen(number)) close(number);
}

void DosServices::setLoadSegment(std::uint16_t segment) { impl_->loadSegment = segment; }

void DosServices::loadScreenImage(std::string_view name, std::uint16_t offset) {
  console_.errors().run([&] {
    std::string data = readPrefix(impl_->filePath(name, true), maxImageFile);
    loadScreenImageBytes(data, impl_->loadSegment, offset, console_.video());
  });
}

void DosServices::runCommand(std::string_view commandLine) {
  console_.errors().run([&] {
    if (commandLine.size() > dos::maxCommandLine) throw DosError(dos_error::illegalFunctionCall);
    console_.handOverTerminal();
    struct TakeBack {
      TextConsole& console;
      ~TakeBack() { console.takeBackTerminal(); }
    } takeBack{console_};
    dos::runCommandInterpreter(dos::commandInterpreterPath(), commandLine, console_.childOutput());
  });
}

}  // namespace console
