#include "dos_services.h"

#include <optional>

#include "dos_command_runner.h"
#include "dos_drives.h"
#include "dos_error.h"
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

  // A file named in DOS form: its folders must exist (76), its name must be
  // a DOS name (64); an existing host name of any case is used, else the
  // name as typed. `last` is left holding the host name.
  dos::Located locateFile(std::string_view name, bool mustExist) const {
    dos::Located at = paths.locate(name, dos_error::pathNotFound);
    auto dosName = dos::parseDosName(at.last);
    if (!dosName) throw DosError(mustExist ? dos_error::fileNotFound : dos_error::badFileName);
    std::optional<dos::DosEntry> entry = dos::DosPaths::find(at, *dosName);
    if ((!entry || entry->isFolder) && mustExist) throw DosError(dos_error::fileNotFound);
    if (entry) at.last = entry->hostName;
    return at;
  }
};

namespace {
constexpr std::size_t maxImageFile = 7 + 0xFFFF;

std::string readPrefix(dos::ReadFile& file, std::size_t limit) {
  std::string data(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    std::size_t n = file.readAt(got, data.data() + got, limit - got);
    if (n == 0) break;
    got += n;
  }
  data.resize(got);
  return data;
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
    impl_->paths.readyVolume(drive);  // no drive, no diskette: before any output
    console_.printLine(std::string(1, drive) + ":\\" + impl_->drives.currentDirectory(drive));

    dos::Located at = impl_->paths.locate(path, dos_error::fileNotFound);
    auto pattern = dos::parseDosName(at.last.empty() ? "*.*" : at.last, true);
    if (!pattern) throw DosError(dos_error::fileNotFound);
    std::vector<dos::DosEntry> matches;
    for (dos::DosEntry& entry : dos::DosPaths::entries(at, !at.folder.empty()))
      if (dos::matchesPattern(entry.name, *pattern)) matches.push_back(std::move(entry));
    if (matches.empty()) throw DosError(dos_error::fileNotFound);

    for (const std::string& line : dos::listingLines(matches)) console_.printLine(line);
    console_.printLine(dos::freeBytesLine(at.volume->freeBytes(at.folder)));
  });
}

void DosServices::openForOutput(std::string_view name, int fileNumber) {
  console_.errors().run([&] {
    dos::Located at = impl_->locateFile(name, false);
    impl_->files.open(fileNumber, *at.volume, at.folder, at.last);
  });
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
    dos::Located at = impl_->locateFile(name, true);
    std::string data = readPrefix(*at.volume->openFile(at.folder, at.last), maxImageFile);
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
    dos::runCommandInterpreter(dos::commandInterpreterPath(), commandLine);
  });
}

}  // namespace console
