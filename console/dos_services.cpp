#include "dos_services.h"

#include <optional>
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
using dos::HostError;

struct DosServices::Impl {
  explicit Impl(const dos::DriveMap& driveMap) : drives(driveMap), paths(drives) {}
  dos::DriveMap drives;
  dos::DosPaths paths;
  dos::OutputFiles files;
  std::uint16_t loadSegment = 0;

  // A file named in DOS form: its folders must exist (76), its name must be
  // a DOS name (64); an existing host name of any case is used, else the
  // name as typed. `last` is left holding the host name, and `path` where
  // that is on the host. A folder of that name is a folder where a file is
  // wanted (75).
  dos::Located locateFile(std::string_view name, bool mustExist, fs::path& path) const {
    dos::Located at = paths.locate(name, dos_error::pathNotFound);
    auto dosName = dos::parseDosName(at.last);
    if (!dosName) throw DosError(mustExist ? dos_error::fileNotFound : dos_error::badFileName);
    std::optional<dos::DosEntry> entry = dos::DosPaths::find(at, *dosName);
    if (!entry && mustExist) throw DosError(dos_error::fileNotFound);
    at.last = entry ? entry->hostName : at.volume->hostNameFor(at.last);
    path = place(at) / at.last;
    if (entry && entry->isFolder) throw HostError(dos::dosErrorOpeningFile(EISDIR, dos::Access::write), EISDIR);
    return at;
  }

  // Where a folder of a drive is on the host, as messages name it.
  fs::path place(const dos::Located& at) const {
    fs::path where = drives.root(at.drive);
    for (const std::string& part : at.folder) where /= part;
    return where;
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

// Data comes from regular files only (the volume opens nothing else, and
// never waits on a FIFO); a folder is a folder where a file is wanted.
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
    fs::path where;
    auto subject = [&] {
      return "cannot list " + std::string(fileSpec) + (where.empty() ? "" : " in " + where.string());
    };
    explained(subject, [&] {
      dos::DosPath path = dos::parseDosPath(fileSpec);
      char drive = impl_->paths.driveOf(path);
      if (dos::DriveMap::isDrive(drive)) where = impl_->drives.root(drive);
      impl_->paths.readyVolume(drive);  // no drive, no diskette: before any output
      console_.printLine(std::string(1, drive) + ":\\" + impl_->paths.currentDirectory(drive));

      dos::Located at = impl_->paths.locate(path, dos_error::fileNotFound);
      where = impl_->place(at);
      auto pattern = dos::parseDosName(at.last.empty() ? "*.*" : at.last, true);
      if (!pattern) throw DosError(dos_error::fileNotFound);
      // The volume shows files and folders only: a FIFO, device or socket
      // is no DOS file.
      std::vector<dos::DosEntry> matches;
      for (dos::DosEntry& entry : dos::DosPaths::entries(at, !at.folder.empty()))
        if (dos::matchesPattern(entry.name, *pattern)) matches.push_back(std::move(entry));
      if (matches.empty()) throw DosError(dos_error::fileNotFound);

      for (const std::string& line : dos::listingLines(matches)) console_.printLine(line);
      console_.printLine(dos::freeBytesLine(at.volume->freeBytes(at.folder)));
    });
  });
}

void DosServices::openForOutput(std::string_view name, int fileNumber) {
  console_.errors().run([&] {
    fs::path path;
    explained([&] { return aboutFile("cannot write", name, path); },
              [&] {
                dos::Located at = impl_->locateFile(name, false, path);
                impl_->files.open(fileNumber, *at.volume, at.folder, at.last, path);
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
                dos::Located at = impl_->locateFile(name, true, path);
                std::string data = readPrefix(*at.volume->openFile(at.folder, at.last), maxImageFile);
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
              [&] {
                dos::runCommandInterpreter(program, console_.childCommandLine(commandLine), console_.childOutput());
              });
  });
}

}  // namespace console
