// A diskette drive that is a host folder: paths never leave it, whatever
// links it holds; what DOS sees of a folder is its files and folders that
// can be followed; temporary files go on the signal side's call and when a
// dead process left them; sparse files stay sparse.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "beneath_open.h"
#include "dos_error.h"
#include "durable_replace.h"
#include "file_content_copy.h"
#include "file_helpers.h"
#include "folder_volume.h"
#include "special_files.h"
#include "temp_folder.h"
#include "temporary_files.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using mlogtest::namesIn;
using mlogtest::put;
using mlogtest::slurp;

// drive/ is the diskette, outside/ the host beside it.
struct Diskette {
  // Declared first because members are initialised in order of declaration and both paths below
  // are built from it.
  mlogtest::TempFolder top{"folder_volume"};
  fs::path drive = top / "drive";
  fs::path outside = top / "outside";
  Diskette() {
    put(outside / "SECRET.DAT", "secret");
    put(drive / "OTHER/IN.DAT", "inside");
    put(drive / "mntdata/LOG.DAT", "log");
    fs::create_symlink(outside / "SECRET.DAT", drive / "mntdata/ABS.DAT");
    // Resolved from drive/mntdata, the two steps up reach top, so this link leaves the drive,
    // while the next one climbs only to drive itself.
    fs::create_symlink("../../outside/SECRET.DAT", drive / "mntdata/REL.DAT");
    fs::create_symlink("../OTHER/IN.DAT", drive / "mntdata/INSIDE.DAT");
    fs::create_symlink(drive / "OTHER/IN.DAT", drive / "mntdata/ABSIN.DAT");  // absolute, though it lands inside
    fs::create_symlink("/", drive / "mntdata/ROOT");
    fs::create_symlink("../../outside", drive / "OUT");
  }
};

// Reads from the current offset and leaves the descriptor open for the caller to close.
std::string readAll(int fd) {
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

TEST(FolderVolume, OpeningBeneathTheDriveNeverReachesTheHost) {
  Diskette disk;
  int root = ::open(disk.drive.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(root, 0);
  struct Case {
    const char* path;
    const char* kernel;  // what openBeneath reads; nullptr: refused
    const char* walk;    // what the component walk reads
  };
  const Case cases[] = {
      {"mntdata/LOG.DAT", "log", "log"},
      {"OTHER/IN.DAT", "inside", "inside"},
      {"mntdata/INSIDE.DAT", "inside", nullptr},  // the walk follows no link at all
      {"mntdata/ABS.DAT", nullptr, nullptr},
      {"mntdata/REL.DAT", nullptr, nullptr},
      {"mntdata/ABSIN.DAT", nullptr, nullptr},  // an absolute link names the host
      {"mntdata/ROOT/etc/passwd", nullptr, nullptr},
      {"OUT/SECRET.DAT", nullptr, nullptr},
      {"../outside/SECRET.DAT", nullptr, nullptr},
      {"mntdata/../../outside/SECRET.DAT", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    for (bool walk : {false, true}) {
      SCOPED_TRACE(std::string(c.path) + (walk ? " by the walk" : " by openat2"));
      // The two ways differ only for mntdata/INSIDE.DAT, a relative link that stays on the drive:
      // openBeneath follows it and the walk refuses it.
      const char* expected = walk ? c.walk : c.kernel;
      int fd = walk ? openBeneathByWalk(root, c.path, O_RDONLY | O_CLOEXEC) : openBeneath(root, c.path, O_RDONLY | O_CLOEXEC);
      if (!expected) {
        // The streamed message is evaluated only when the check fails, so readAll never sees a
        // negative descriptor here; its text then tells which file was reached.
        EXPECT_LT(fd, 0) << "opened " << readAll(fd);
        continue;
      }
      ASSERT_GE(fd, 0) << std::strerror(errno);
      EXPECT_EQ(readAll(fd), expected);
      ::close(fd);
    }
  }
  ::close(root);
}

TEST(FolderVolume, DosSeesOnlyFilesAndFoldersThatCanBeFollowed) {
  Diskette disk;
  fs::path m = disk.drive / "mntdata";
  // This link names itself, and PING.DAT and PONG.DAT name each other, so following them never
  // ends at a file; DANGLE.DAT ends at a name that does not exist. Neither way of treating links
  // may list them.
  fs::create_symlink("SELF.DAT", m / "SELF.DAT");
  fs::create_symlink("nowhere", m / "DANGLE.DAT");
  fs::create_symlink("PONG.DAT", m / "PING.DAT");
  fs::create_symlink("PING.DAT", m / "PONG.DAT");
  mlogtest::makeFifo(m / "FIFO.DAT");
  mlogtest::makeSocket(m / "SOCK.DAT");
  mlogtest::makeDeviceLink(m / "ZERO.DAT", "/dev/zero");
  fs::create_directories(m / "SUB");
  fs::create_symlink("SUB", m / "LINKSUB");
  // An ordinary file, yet in neither list below: DOS takes NUL for the device whatever the
  // extension.
  put(m / "NUL.TXT", "a file a device hides");

  struct Case {
    FolderVolume::Links links;
    std::vector<std::string> seen;  // host names, files then folders marked "/"
  };
  // Following links adds ABS.DAT, ABSIN.DAT, REL.DAT and ROOT, which are absolute or lead off the
  // drive. The comparison includes order, so entries must come back sorted by name with files and
  // folders mixed.
  for (const Case& c : {Case{FolderVolume::Links::stayInside, {"INSIDE.DAT", "LINKSUB/", "LOG.DAT", "SUB/"}},
                        Case{FolderVolume::Links::follow,
                             {"ABS.DAT", "ABSIN.DAT", "INSIDE.DAT", "LINKSUB/", "LOG.DAT", "REL.DAT", "ROOT/", "SUB/"}}}) {
    SCOPED_TRACE(c.links == FolderVolume::Links::follow ? "following links" : "beneath the drive");
    FolderVolume volume(disk.drive, c.links);
    std::vector<std::string> seen;
    for (const DosEntry& entry : volume.entries({"mntdata"})) seen.push_back(entry.hostName + (entry.isFolder ? "/" : ""));
    EXPECT_EQ(seen, c.seen);
    // Being left out of the listing is not enough: a program can open a name it never listed.
    // Opening a FIFO just to read would normally block until a writer came, so it has to be
    // refused instead.
    for (const char* name : {"FIFO.DAT", "ZERO.DAT", "SELF.DAT", "SOCK.DAT"}) {
      try {
        volume.openFile({"mntdata"}, name);
        ADD_FAILURE() << name << " opened";
      } catch (const DosError& error) {
        EXPECT_EQ(error.number(), dos_error::fileNotFound) << name;
      }
    }
  }
}

// Host names are seen as they are spelled, ASCII's letters in capitals and
// the code page's as they are; of host names DOS folds to one name
// (log.dat and LOG.DAT, cafe.dat and café.dat) the first in byte order.
TEST(FolderVolume, HostNamesThatDosFoldsToOneNameAreSeenOnce) {
  const mlogtest::TempFolder drive{"folder_volume_names"};
  for (const char* host : {"log.dat", "LOG.DAT", "caf\xC3\xA9.dat", "cafe.dat", "CAF\xC3\x89.DAT", "\xC3\xA2me.dat"})
    put(drive / host, host);
  FolderVolume volume(drive.path(), FolderVolume::Links::stayInside);
  struct Seen { std::string host, name; };
  const std::vector<Seen> expected = {
      {"\xC3\xA2me.dat", "\x83ME.DAT"}, {"cafe.dat", "CAFE.DAT"}, {"CAF\xC3\x89.DAT", "CAF\x90.DAT"},
      {"LOG.DAT", "LOG.DAT"}};
  std::vector<DosEntry> entries = volume.entries({});
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(entries[i].hostName, expected[i].host) << i;
    EXPECT_EQ(dosNameText(entries[i].name), expected[i].name) << i;
  }
}

// In a child process, as on the way out of a program: the call leaves no
// temporary file, and none can be made after it.
TEST(FolderVolume, TemporaryFilesGoOnTheSignalSidesCall) {
  // The removal call bars new temporary files for the whole process, so it runs in a forked child
  // and the other tests here can still make theirs.
  mlogtest::TempFolder folder("temporary_files");
  int fd = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  pid_t child = ::fork();
  if (child == 0) {
    std::vector<std::unique_ptr<ReplacementFile>> files;
    for (int i = 0; i < 100; ++i) files.push_back(std::make_unique<ReplacementFile>(fd, "F" + std::to_string(i), 0666));
    files.resize(50);  // half of them dropped the usual way first
    std::size_t before = mlogtest::temporaryFilesIn(folder).size();
    // The child leaves by _exit, which runs no destructors, so the empty folder the parent finds
    // is the work of this call and not of the 50 objects still in the vector.
    removeTemporaryFilesNow();
    try {
      ReplacementFile late(fd, "LATE", 0666);
      ::_exit(3);
    } catch (const std::system_error&) {
    }
    ::_exit(before == 50 ? 0 : 2);
  }
  // On Linux -1 does not read as a normal exit, so a failed waitpid also fails the check below.
  int status = -1;
  ::waitpid(child, &status, 0);
  ::close(fd);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << " (2: not 50 files, 3: one made after)";
  EXPECT_EQ(mlogtest::temporaryFilesIn(folder), std::vector<std::string>{});
}

// Gives the number of a process that has ended and been reaped. Without the waitpid it would
// remain a zombie, whose number still counts as in use.
pid_t deadProcess() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST(FolderVolume, OpeningAFolderForWritingSweepsTheLeftoversOfDeadProcesses) {
  mlogtest::TempFolder folder("leftovers");
  std::string dead = std::to_string(deadProcess()), alive = std::to_string(::getppid());
  // Each name misses one condition for being swept: the owner still runs, the last part is no
  // number, the process number is absent, or the leading dot is. The last is a plain file.
  const std::vector<std::string> kept = {".LOG.DAT.mlog-" + alive + "-0", ".LOG.DAT.mlog-" + dead + "-x",
                                         ".notes.mlog-", "LOG.DAT.mlog-" + dead + "-1", "LOG.DAT"};
  for (const std::string& name : kept) put(folder / name, "x");
  put(folder / (".LOG.DAT.mlog-" + dead + "-3"), std::string(4096, 'x'));
  put(folder / (".A.mlog-" + dead + "-12"), "x");
  // The sweep happens inside openForWriting, so the writer it returns is dropped at once with
  // nothing staged.
  FolderVolume(folder.path(), FolderVolume::Links::stayInside).openForWriting({});
  std::vector<std::string> sorted = kept;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(namesIn(folder), sorted);
}

TEST(FolderVolume, ASparseFileStaysSparse) {
  mlogtest::TempFolder folder("sparse");
  // The file is 1 GiB long with its only data, 4096 bytes, at 300 MiB; the pwrite leaves a hole
  // before the data and the ftruncate one after it.
  constexpr off_t size = off_t{1} << 30, dataAt = off_t{300} << 20;
  {
    int fd = ::open((folder / "SPARSE.DAT").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_EQ(::pwrite(fd, std::string(4096, 'd').data(), 4096, dataAt), 4096);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
  }
  FolderVolume volume(folder.path(), FolderVolume::Links::stayInside);
  auto source = volume.openFile({}, "SPARSE.DAT");
  auto writer = volume.openForWriting({});
  std::vector<std::unique_ptr<StagedFile>> staged;
  staged.push_back(writer->stage("COPY.DAT", 0644, false));
  copyFileContent(*source, *staged.back());
  staged.back()->finish(&source->facts());
  // The staged file is filled and finished before commit takes the list. A failed commit is
  // reported in dosError, where 0 means success.
  ASSERT_EQ(writer->commit(staged).dosError, 0);

  struct stat st {};
  ASSERT_EQ(::stat((folder / "COPY.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, size);
  // st_blocks counts units of 512 bytes. The data needs 4 KiB, and the limit of 64 KiB leaves room
  // for the file system's own blocks, far below the 1 GiB of a full copy.
  EXPECT_LE(st.st_blocks * 512, 64 * 1024) << "the holes were written out";
  int fd = ::open((folder / "COPY.DAT").c_str(), O_RDONLY | O_CLOEXEC);
  std::string at(4098, '\0');
  // Reading starts one byte early and ends one byte late, 1 + 4096 + 1 = 4098, so data shifted by
  // even one byte would show.
  ASSERT_EQ(::pread(fd, at.data(), at.size(), dataAt - 1), 4098);
  ::close(fd);
  EXPECT_EQ(at, std::string(1, '\0') + std::string(4096, 'd') + std::string(1, '\0'));
}

}  // namespace
}  // namespace dos
