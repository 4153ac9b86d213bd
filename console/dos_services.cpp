#include "dos_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>

#include "dos_command_runner.h"
#include "dos_drives.h"
#include "dos_error.h"
#include "dos_host_errors.h"
#include "dos_listing.h"
#include "dos_output_files.h"
#include "dos_paths.h"
#include "dos_screen_image.h"

namespace console {

namespace fs = std::filesystem;
using dos::Access;
using dos::HostError;

struct DosServices::Impl {
  explicit Impl(const dos::DriveMap& driveMap) : drives(driveMap), paths(drives) {}
  dos::DriveMap drives;
  dos::DosPaths paths;
  dos::OutputFiles files;
  std::uint16_t loadSegment = 0;

  // The host path of a file named in DOS form: its folders must exist (76),
  // its name must be a DOS name (64); an existing host name of any case is
  // used, else the name as typed.
  fs::path filePath(std::string_view name, bool mustExist) const {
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

// Runs one step of an operation. A DosError from it goes on with what the
// step was about in front of its explanation, which is the reason the user
// reads when the program ends on it: "cannot write mlogback.bat in /:
// Permission denied".
template <class Subject, class Step>
void explained(Subject&& subject, Step&& step) {
  try {
    step();
  } catch (const DosError& error) {
    throw DosError(error.number(), subject() + ": " + dos::explanation(error));
  }
}

// "VERB name in folder" once the host path is known, else with the name as given.
std::string aboutFile(const char* verb, std::string_view name, const fs::path& path) {
  if (path.empty()) return std::string(verb) + " " + std::string(name);
  return std::string(verb) + " " + path.filename().string() + " in " + path.parent_path().string();
}

[[noreturn]] void throwReadError(int error) {
  throw HostError(dos::dosErrorOpeningFile(error, Access::read), error);
}

bool isRegularFile(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Data comes from regular files only: a FIFO would block the program and a
// device is no data. Either is a file that is not there (53); a folder is a
// folder where a file is wanted.
std::string readRegularFile(const fs::path& path, std::size_t limit) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throwReadError(errno);
  if (S_ISDIR(st.st_mode)) throwReadError(EISDIR);
  if (!S_ISREG(st.st_mode)) throw DosError(dos_error::fileNotFound);
  // Non-blocking, and looked at again once open, in case the name was
  // given to a FIFO or a device meanwhile.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throwReadError(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &st) != 0) throwReadError(errno);
  if (!S_ISREG(st.st_mode)) throw DosError(dos_error::fileNotFound);
  std::string data(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    ssize_t n = ::read(fd, data.data() + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throwReadError(errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  data.resize(got);
  return data;
}

bool sameFolder(const fs::path& a, const fs::path& b) {
  std::error_code error;
  return fs::equivalent(a, b, error);
}
}  // namespace

DosServices::DosServices(TextConsole& console) : DosServices(console, dos::DriveMap::fromEnvironment()) {}

DosServices::DosServices(TextConsole& console, const dos::DriveMap& drives)
    : console_(console), impl_(new Impl(drives)) {}

DosServices::~DosServices() { delete impl_; }

void DosServices::listDirectory(std::string_view fileSpec) {
  console_.errors().run([&] {
    fs::path where;
    auto subject = [&] {
      return "cannot list " + std::string(fileSpec) + (where.empty() ? "" : " in " + where.string());
    };
    explained(subject, [&] {
      dos::DosPath path = dos::parseDosPath(fileSpec);
      char drive = impl_->paths.driveOf(path);
      if (dos::DriveMap::isDrive(drive)) where = impl_->drives.root(drive);
      impl_->paths.driveRoot(drive);  // no drive, no diskette: before any output
      console_.printLine(std::string(1, drive) + ":\\" + impl_->drives.currentDirectory(drive));

      dos::Located at = impl_->paths.locate(path, dos_error::fileNotFound);
      where = at.folder;
      auto pattern = dos::parseDosName(at.last.empty() ? "*.*" : at.last, true);
      if (!pattern) throw DosError(dos_error::fileNotFound);
      std::vector<dos::DosEntry> matches;
      for (dos::DosEntry& entry : dos::DosPaths::entries(at.folder, !sameFolder(at.folder, at.root))) {
        if (!dos::matchesPattern(entry.name, *pattern)) continue;
        // A FIFO, device or socket is no DOS file: not listed.
        if (!entry.isFolder && !isRegularFile(at.folder / entry.hostName)) continue;
        matches.push_back(std::move(entry));
      }
      if (matches.empty()) throw DosError(dos_error::fileNotFound);

      for (const std::string& line : dos::listingLines(matches)) console_.printLine(line);
      struct statvfs fs {};
      if (::statvfs(at.folder.c_str(), &fs) != 0) throw HostError(dos::dosErrorFromErrno(errno, Access::read), errno);
      console_.printLine(dos::freeBytesLine(static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize));
    });
  });
}

void DosServices::openForOutput(std::string_view name, int fileNumber) {
  console_.errors().run([&] {
    fs::path path;
    explained([&] { return aboutFile("cannot write", name, path); },
              [&] {
                path = impl_->filePath(name, false);
                impl_->files.open(fileNumber, path);
              });
  });
}

void DosServices::writeLine(int fileNumber, std::string_view text) {
  console_.errors().run([&] {
    explained([&] { return "cannot write to file number " + std::to_string(fileNumber); },
              [&] { impl_->files.writeLine(fileNumber, text); });
  });
}

void DosServices::close(int fileNumber) {
  console_.errors().run([&] {
    const bool open = impl_->files.isOpen(fileNumber);
    explained([&] { return open ? aboutFile("cannot write", "", impl_->files.path(fileNumber))
                                : "cannot close file number " + std::to_string(fileNumber); },
              [&] { impl_->files.close(fileNumber); });
  });
}

void DosServices::discardOpenFiles() { impl_->files.discardAll(); }

void DosServices::setLoadSegment(std::uint16_t segment) { impl_->loadSegment = segment; }

void DosServices::loadScreenImage(std::string_view name, std::uint16_t offset) {
  console_.errors().run([&] {
    fs::path path;
    explained([&] { return aboutFile("cannot read", name, path); },
              [&] {
                path = impl_->filePath(name, true);
                std::string data = readRegularFile(path, maxImageFile);
                loadScreenImageBytes(data, impl_->loadSegment, offset, console_.video());
              });
  });
}

void DosServices::runCommand(std::string_view commandLine) {
  console_.errors().run([&] {
    if (commandLine.size() > dos::maxCommandLine)
      throw DosError(dos_error::illegalFunctionCall,
                     "command line longer than " + std::to_string(dos::maxCommandLine) + " characters");
    const std::string program = dos::commandInterpreterPath();
    console_.handOverTerminal();
    struct TakeBack {
      TextConsole& console;
      ~TakeBack() { console.takeBackTerminal(); }
    } takeBack{console_};
    explained([&] { return "no command interpreter: " + program; },
              [&] { dos::runCommandInterpreter(program, commandLine); });
  });
}

}  // namespace console
