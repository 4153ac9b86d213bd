/*
 * Runs DosServices against temporary host folders and a diskette image, and compares what it
 * leaves on the text screen, in files, in video memory and in the list of trapped error numbers.
 * The fixture's error handler notes the number and resumes after the failing call, so one test can
 * pass through several faults and check their order at the end. Tests of retrying and of ending
 * the program install a handler of their own in its place. A DriveMap takes drive A's folder or
 * image as its first argument and the folder of drive C as its last.
 */
#include "dos_services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "dos_drives.h"
#include "dos_names.h"
#include "fat_images.h"
#include "file_helpers.h"
#include "file_size_limit.h"
#include "screen_image.h"
#include "special_files.h"
#include "temp_folder.h"
#include "test_console.h"

namespace console {

using devices::colourTextSegment;
namespace {

namespace fs = std::filesystem;
using mlogtest::FileSizeLimit;
using mlogtest::namesIn;
using mlogtest::put;
using mlogtest::slurp;

// Members are initialised in the order they are declared, and data is built from dir, so dir has
// to stay above it.
struct DosServicesTest : ::testing::Test, mlogtest::TestConsole {
  mlogtest::TempFolder dir{"dos_services"};
  fs::path data = dir / "data";
  // Error numbers in the order they were trapped. The fixture lives through a whole test, so a
  // test that compares this list case by case clears it before each one.
  std::vector<int> trapped;

  // The names are chosen for the listings: car.dat is lower case on the host but listed in
  // capitals, README has no extension, and verylongname.txt and two.dots.txt do not fit the 8.3
  // form, so no expected listing holds them.
  void SetUp() override {
    put(data / "mntdata/LOG.DAT", "1");
    put(data / "mntdata/car.dat", "2");
    put(data / "mntdata/README", "3");
    put(data / "mntdata/verylongname.txt", "4");
    put(data / "mntdata/two.dots.txt", "5");
    fs::create_directories(data / "mntdata/SUB");
    // No DOS file: never listed, never opened.
    mlogtest::makeFifo(data / "mntdata/PIPE.DAT");
    mlogtest::makeSocket(data / "mntdata/SOCK.DAT");
    mlogtest::makeDeviceLink(data / "mntdata/NULL.DAT");
    // Names that lead nowhere: not listed, and they stop no listing.
    fs::create_symlink("nowhere", data / "mntdata/BROKEN.DAT");
    // A link to itself fails on the host with a loop error, not with "no such file" as the link
    // above does, so both kinds of failure are met while listing.
    fs::create_symlink("SELF.DAT", data / "mntdata/SELF.DAT");
    put(dir / "a/TEST.TXT", "6");
    fs::create_directories(dir / "empty");
    put(dir / "notafolder", "7");
    // Resume::next lets the program go on after the failing call, so the call returns to the test
    // instead of throwing.
    errors.install([this] {
      trapped.push_back(errors.currentError());
      return Resume::next;
    });
  }
  // Reads rows 1 up to, but not including, the cursor's row, so a line counts only once the output
  // has moved past it.
  std::vector<std::string> screenLines() {
    std::vector<std::string> lines;
    for (int row = 1; row < con.row(); ++row) {
      const std::string line = text(row);
      // The length 2 is needed to get the NUL into the set, as a plain literal would end before
      // it. On a blank row find_last_not_of gives npos, npos + 1 wraps to 0, and the line becomes
      // empty.
      lines.push_back(line.substr(0, line.find_last_not_of(std::string(" \0", 2)) + 1));
    }
    return lines;
  }
};

TEST_F(DosServicesTest, ListingsByteForByteAndTheirErrors) {
  struct Case {
    fs::path driveA;
    std::string spec;
    std::vector<std::string> lines;  // before the free-bytes line; trailing blanks dropped
    int error;                       // 0: the free-bytes line ends it
  };
  // The heading line of a drive C listing. For a data folder of /tmp/x/data it is C:\TMP\X\DATA:
  // relative_path drops the leading slash and the rest are turned round. The heading stays the
  // drive's own folder even when the spec names a folder below it, such as MNTDATA.
  std::string c = "C:\\" + [&] {
    std::string below = data.relative_path().string();
    for (char& ch : below) if (ch == '/') ch = '\\';
    return dos::upperAscii(below);  // as DOS shows it, whatever the host's case
  }();
  // Each entry takes 18 columns, 12 for the name and 6 for the <DIR> mark or blanks, and four
  // entries, 72 columns, fill a line. The trailing blank is kept here so that a further entry can
  // be appended directly.
  const std::string dots = ".           <DIR> ..          <DIR> ";
  // Error 53, nothing found, comes after the heading is already on the screen, even when the
  // folder in the spec does not exist. Errors 57, 68 and 71 concern the drive itself and come
  // before anything is printed. Entries of a host folder are expected in name order, CAR before
  // LOG, though LOG was made first.
  const std::vector<Case> cases = {
      {dir / "a", "MNTDATA\\*.*",
       {c, dots + "CAR     .DAT      LOG     .DAT", "README  .         SUB     .   <DIR>"}, 0},
      {dir / "a", "mntdata\\*.dat", {c, "CAR     .DAT      LOG     .DAT"}, 0},
      {dir / "a", "mntdata\\*", {c, dots + "README  .         SUB     .   <DIR>"}, 0},
      {dir / "a", "mntdata\\", {c, dots + "CAR     .DAT      LOG     .DAT", "README  .         SUB     .   <DIR>"}, 0},
      {dir / "a", "A: test.txt", {"A:\\", "TEST    .TXT"}, 0},
      {dir / "a", "a:*.*", {"A:\\", "TEST    .TXT"}, 0},  // the root has no "." and ".."
      {dir / "empty", "A: test.txt", {"A:\\"}, 53},
      {dir / "a", "MNTDATA\\NONE.*", {c}, 53},
      {dir / "a", "NOWHERE\\*.*", {c}, 53},
      {dir / "a", "D:*.*", {}, 68},
      {"", "A: test.txt", {}, 71},
      {dir / "missing", "A: test.txt", {}, 71},
      {dir / "notafolder", "A: test.txt", {}, 57},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.spec + " on " + k.driveA.string());
    DosServices dos(con, dos::DriveMap(k.driveA, "", data));
    // screenLines counts from the top row to the cursor, so each case has to start on an empty
    // screen.
    con.cls();
    trapped.clear();
    dos.listDirectory(k.spec);
    std::vector<std::string> lines = screenLines();
    if (k.error) {
      EXPECT_EQ(trapped, std::vector<int>{k.error});
      EXPECT_EQ(lines, k.lines);
      continue;
    }
    EXPECT_TRUE(trapped.empty());
    // This stops the test on a mismatch, because lines.back() below needs at least one line.
    ASSERT_EQ(lines.size(), k.lines.size() + 1);
    const std::string& free = lines.back();
    const std::string tail = " Bytes free";
    // The host's free space varies, so only the form is checked: a blank, digits, then the tail.
    // For " 5 Bytes free", 13 characters with a tail of 11, the first non-digit from index 1 on is
    // at 2, which is 13 - 11. The size test demands at least one digit; without it a line with two
    // blanks and no number would pass.
    bool wellFormed = free.size() > tail.size() + 1 && free[0] == ' ' && free.ends_with(tail) &&
                      free.find_first_not_of("0123456789", 1) == free.size() - tail.size();
    EXPECT_TRUE(wellFormed) << free;
    lines.pop_back();
    EXPECT_EQ(lines, k.lines);
  }
}

// A FAT image made and filled by mtools as drive A: the directory's order,
// short names for long ones, no hidden, system or label entries, and the
// diskette's own free bytes.
TEST_F(DosServicesTest, ListingsOfAnImage) {
  const fs::path image = dir / "diskette.img";
  mlogtest::makeImage(image, 1440);
  // The label is stored as an entry of the root directory, so the A:*.* case below would show it
  // if it were not left out.
  mlogtest::mtools({"mlabel", "-i", image.string(), "::MOTORLOG"});
  mlogtest::mtools({"mmd", "-i", image.string(), "::MNTDATA"});
  for (const char* name : {"LOG.DAT", "CAR.DAT", "Service history.dat", "HIDDEN.DAT", "SYSTEM.DAT"}) {
    put(dir / "host" / name, name);
    mlogtest::mcopyIn(image, dir / "host" / name, std::string("MNTDATA/") + name);
  }
  mlogtest::mtools({"mmd", "-i", image.string(), "::MNTDATA/SUB"});
  mlogtest::mtools({"mattrib", "-i", image.string(), "+h", "::MNTDATA/HIDDEN.DAT"});
  mlogtest::mtools({"mattrib", "-i", image.string(), "+s", "::MNTDATA/SYSTEM.DAT"});
  mlogtest::mcopyIn(image, dir / "a/TEST.TXT", "TEST.TXT");
  // Asked for after the last change to the image, since every file and folder put in it takes up
  // space. Unlike a host folder's, this number is fixed and can be compared exactly.
  const std::string freeLine = " " + std::to_string(mlogtest::mdirFreeBytes(image)) + " Bytes free";
  struct Case {
    std::string spec;
    std::vector<std::string> lines;
  };
  // LOG comes before CAR here, in the order they were copied in, where a host folder is listed by
  // name.
  const std::vector<Case> cases = {
      {"A:MNTDATA\\*.*",
       {"A:\\", ".           <DIR> ..          <DIR> LOG     .DAT      CAR     .DAT",
        "SERVIC~1.DAT      SUB     .   <DIR>", freeLine}},
      {"a:\\mntdata\\*.dat", {"A:\\", "LOG     .DAT      CAR     .DAT      SERVIC~1.DAT", freeLine}},
      {"A: test.txt", {"A:\\", "TEST    .TXT", freeLine}},
      {"A:*.*", {"A:\\", "MNTDATA .   <DIR> TEST    .TXT", freeLine}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.spec);
    DosServices dos(con, dos::DriveMap(image, "", data));
    con.cls();
    trapped.clear();
    dos.listDirectory(k.spec);
    EXPECT_TRUE(trapped.empty());
    EXPECT_EQ(screenLines(), k.lines);
  }
  // 1474560 is 1440 * 1024, a diskette of full size with no file system on it, which gives 57.
  // Once the file is gone the same DosServices reports 71, so the drive is looked at afresh after
  // a failure.
  put(image, std::string(1474560, '\0'));
  DosServices unformatted(con, dos::DriveMap(image, "", data));
  trapped.clear();
  unformatted.listDirectory("A: test.txt");
  EXPECT_EQ(trapped, std::vector<int>{57});
  fs::remove(image);
  trapped.clear();
  unformatted.listDirectory("A: test.txt");
  EXPECT_EQ(trapped, std::vector<int>{71});
}

TEST_F(DosServicesTest, OutputFilesByNumber) {
  DosServices dos(con, dos::DriveMap("", "", data));
  put(data / "OUT.TXT", "an older and longer content");
  // The name is matched without regard to case: the existing OUT.TXT is the file replaced, and no
  // out.txt appears beside it. A new file, like new.txt below, keeps the case it was typed in.
  dos.openForOutput("out.txt", 3);
  dos.writeLine(3, "one");
  dos.writeLine(3, "");
  EXPECT_EQ(slurp(data / "OUT.TXT"), "an older and longer content");  // until the close
  dos.openForOutput("mntdata\\new.txt", 15);
  dos.writeLine(15, "x");
  dos.close(3);
  dos.close(15);
  EXPECT_EQ(slurp(data / "OUT.TXT"), "one\r\n\r\n");
  EXPECT_EQ(slurp(data / "mntdata/new.txt"), "x\r\n");
  EXPECT_TRUE(trapped.empty());

  dos.close(3);  // not open: nothing
  dos.openForOutput("a.txt", 0);
  dos.openForOutput("b.txt", 16);
  dos.writeLine(4, "never opened");
  dos.openForOutput("NOWHERE\\c.txt", 1);
  dos.openForOutput("c.txt", 1);
  dos.openForOutput("d.txt", 1);
  dos.close(1);
  // In order: numbers 0 and 16 lie outside 1 to 15 (52 twice), number 4 was never opened (52), the
  // folder NOWHERE is missing (76), and number 1 already holds c.txt when d.txt is asked for (55).
  // The refused open leaves c.txt in place, so the close writes it out empty and d.txt never comes
  // to be, as the names at the end show.
  EXPECT_EQ(trapped, (std::vector<int>{52, 52, 52, 76, 55}));
  // A file never closed is dropped at the end, and leaves nothing behind.
  put(data / "E.TXT", "old e");
  dos.openForOutput("e.txt", 2);
  dos.writeLine(2, "new e");
  dos.discardOpenFiles();
  dos.close(2);  // no longer open: nothing
  EXPECT_EQ(slurp(data / "E.TXT"), "old e");
  EXPECT_EQ(namesIn(data), (std::vector<std::string>{"E.TXT", "OUT.TXT", "c.txt", "mntdata"}));
}

// Until the close the name keeps what it had; then it is a regular file with
// the new lines, whatever stood there: a link is replaced, its target left
// as it was, and a FIFO or socket is never opened. A folder refuses the open.
TEST_F(DosServicesTest, OutputFilesReplaceWhatIsAtTheirNameOnlyAtTheClose) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    // All the numbers trapped over the open, the write and the close. For a folder the open gives
    // 75, the write then finds number 1 not open and gives 52, and the close of a number that is
    // not open gives nothing.
    std::vector<int> errors;
  };
  const fs::path precious = dir / "precious.txt";
  const Case cases[] = {
      {"nothing", [](const fs::path&) {}, {}},
      {"a file", [](const fs::path& at) { put(at, "old"); fs::permissions(at, fs::perms(0640)); }, {}},
      {"a link to a file", [&](const fs::path& at) { fs::create_symlink(precious, at); }, {}},
      {"a link to nothing", [&](const fs::path& at) { fs::create_symlink(dir / "nowhere", at); }, {}},
      {"a FIFO", mlogtest::makeFifo, {}},
      {"a socket", mlogtest::makeSocket, {}},
      {"a folder", [](const fs::path& at) { fs::create_directories(at / "inside"); }, {75, 52}},
  };
  // The folder does not exist yet; each case removes it and makes it again before the drive is
  // used.
  DosServices dos(con, dos::DriveMap("", "", dir / "cwd"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "cwd");
    fs::create_directories(dir / "cwd");
    put(precious, "precious");
    const fs::path at = dir / "cwd/OUT.TXT";
    c.make(at);
    // symlink_status does not follow links, so a link is seen as a link even when its target is
    // missing. The bytes are read only from a regular file, because opening a FIFO to read would
    // block.
    const fs::file_status before = fs::symlink_status(at);
    const std::string oldBytes = fs::is_regular_file(before) ? slurp(at) : "";
    trapped.clear();

    dos.openForOutput("OUT.TXT", 1);
    dos.writeLine(1, "new");
    EXPECT_EQ(fs::symlink_status(at).type(), before.type());
    if (fs::is_regular_file(before)) {
      EXPECT_EQ(slurp(at), oldBytes);
    }
    dos.close(1);

    EXPECT_EQ(trapped, c.errors);
    EXPECT_EQ(slurp(precious), "precious");
    if (!c.errors.empty()) {
      EXPECT_TRUE(fs::is_directory(at / "inside"));
      continue;
    }
    // Looks at the name itself again: a link left standing that leads to a regular file would not
    // pass.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at)));
    EXPECT_EQ(slurp(at), "new\r\n");
    // A file's mode stays; the rest get the usual one.
    if (fs::is_regular_file(before)) {
      EXPECT_EQ(fs::status(at).permissions(), fs::perms(0640));
    }
    EXPECT_EQ(namesIn(dir / "cwd"), std::vector<std::string>{"OUT.TXT"});
  }
}

// A close that fails keeps the old file and no part of the new one; the
// retry, once there is room, writes the new one whole.
TEST_F(DosServicesTest, FailedCloseKeepsTheOldFileUntilTheRetryWorks) {
  DosServices dos(con, dos::DriveMap("", "", data));
  put(data / "OUT.TXT", "old");
  // Four bytes leave room for the old content but not for the new line, 22 bytes with its CR LF.
  FileSizeLimit full(4);
  std::vector<std::vector<std::string>> namesWhileWaiting;
  // Runs while the close is still under way. The first try fails with 61 and is retried, the
  // second fails with 61 and lifts the limit, and the third succeeds. Without the lift the retries
  // would never end. The folder's names are noted at each failure to show that no partial file is
  // left while the program waits.
  errors.install([&] {
    trapped.push_back(errors.currentError());
    EXPECT_EQ(slurp(data / "OUT.TXT"), "old");
    namesWhileWaiting.push_back(namesIn(data));
    if (trapped.size() == 2) full.lift();
    return Resume::retry;
  });
  dos.openForOutput("out.txt", 1);
  dos.writeLine(1, "more than four bytes");
  dos.close(1);
  EXPECT_EQ(trapped, (std::vector<int>{61, 61}));
  const std::vector<std::string> untouched{"OUT.TXT", "mntdata"};
  EXPECT_EQ(namesWhileWaiting, (std::vector<std::vector<std::string>>{untouched, untouched}));
  EXPECT_EQ(slurp(data / "OUT.TXT"), "more than four bytes\r\n");
  EXPECT_EQ(namesIn(data), untouched);
}

// When the trap ends the program, its reason names the file or folder and
// says what went wrong, in the host's words where there are any.
TEST_F(DosServicesTest, AnEndingFaultTellsWhatAndWhy) {
  const fs::path cwd = dir / "cwd";
  // Folders under the names of files, so that the host itself refuses them with "Is a directory".
  fs::create_directories(cwd / "mlogback.bat");
  fs::create_directories(cwd / "mlogmain.scc");
  DosServices dos(con, dos::DriveMap(dir / "missing", "", cwd));
  DosServices noDrive(con, dos::DriveMap("", "", cwd));
  put(data / "OUT.TXT", "old");
  DosServices inData(con, dos::DriveMap("", "", data));
  struct Case {
    const char* what;
    std::function<void()> operation;
    std::string reason;
  };
  const Case cases[] = {
      {"a folder where a file is written", [&] { dos.openForOutput("mlogback.bat", 1); },
       "cannot write mlogback.bat in " + cwd.string() + ": Is a directory"},
      {"a folder missing on the path", [&] { dos.openForOutput("nowhere\\x.bat", 1); },
       "cannot write nowhere\\x.bat: Path not found"},
      {"a full disk at the close",
       [&] {
         // The line is written before the limit is set, so the fault comes at the close. The
         // reason then gives the host's spelling, OUT.TXT, though out.txt was asked for; a path
         // that leads nowhere is quoted as it was typed.
         inData.openForOutput("out.txt", 2);
         inData.writeLine(2, "new");
         FileSizeLimit full(0);
         inData.close(2);
       },
       "cannot write OUT.TXT in " + data.string() + ": File too large"},
      {"a folder where a file is read", [&] { dos.loadScreenImage("mlogmain.scc", 0); },
       "cannot read mlogmain.scc in " + cwd.string() + ": Is a directory"},
      {"a drive whose folder is missing", [&] { dos.listDirectory("A: test.txt"); },
       "cannot list A: test.txt in " + (dir / "missing").string() + ": Disk not ready"},
      {"a drive with no folder set", [&] { noDrive.listDirectory("A: test.txt"); },
       "cannot list A: test.txt: Disk not ready"},
      {"no command interpreter",
       [&] {
         ::setenv("COMSPEC", (dir / "no-such-interpreter").c_str(), 1);
         dos.runCommand("echo");
       },
       "no command interpreter: " + (dir / "no-such-interpreter").string() + ": No such file or directory"},
      {"a command line too long", [&] { dos.runCommand(std::string(125, 'x')); },
       "command line longer than 124 characters"},
  };
  // With Resume::end the failing call does not return but throws ProgramEnd, and the reason can
  // still be read from errors afterwards.
  errors.install([] { return Resume::end; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(c.operation(), ProgramEnd);
    EXPECT_EQ(errors.endReason(), c.reason);
  }
  ::unsetenv("COMSPEC");
  // The failed close left its new content pending, so it is dropped here before the old file is
  // checked.
  inData.discardOpenFiles();
  EXPECT_EQ(slurp(data / "OUT.TXT"), "old");
}

TEST_F(DosServicesTest, ScreenImagesLoadIntoVideoMemoryOnly) {
  // The length in the header is given apart from the bytes, so that a case can make the two
  // disagree.
  auto image = [](std::uint16_t length, const std::string& bytes) {
    return mlogtest::screenImageHeader(length, 0) + bytes;
  };
  struct Case { std::string content; std::uint16_t offset; int error; std::size_t at; std::string expected; };
  // The header's length decides how much is loaded: 2 takes "xy" and ignores what follows, while
  // 10 with only five bytes present is refused with 54, as is a file that ends inside its header.
  // An offset of 0x7FFE leaves room for two bytes below 0x8000.
  const std::vector<Case> cases = {
      {image(4, "A\x1f" "B\x2e"), 0, 0, 0, "A\x1f" "B\x2e"},
      {image(2, "xyTRAILING"), 160, 0, 160, "xy"},
      {image(0xFFFF, std::string(0xFFFF, 'z')), 0x7FFE, 0, 0x7FFE, "zz"},  // the rest falls outside
      {image(10, "short"), 0, 54, 0, {}},
      {std::string("\xFD\0\0", 3), 0, 54, 0, {}},
  };
  DosServices dos(con, dos::DriveMap("", "", data));
  // Offsets given to loadScreenImage count from this segment, so it is set before the first load.
  dos.setLoadSegment(colourTextSegment);
  for (const Case& c : cases) {
    put(data / "MLOGMAIN.SCC", c.content);
    trapped.clear();
    dos.loadScreenImage("mlogmain.scc", c.offset);
    EXPECT_EQ(trapped, c.error ? std::vector<int>{c.error} : std::vector<int>{});
    std::string got(reinterpret_cast<const char*>(con.video().bytes().data()) + c.at, c.expected.size());
    EXPECT_EQ(got, c.expected);
  }
  trapped.clear();
  dos.loadScreenImage("missing.scc", 0);
  EXPECT_EQ(trapped, std::vector<int>{53});
}

// Only a regular file is read for its data: a FIFO (which would block the
// open), a socket or a device is a file that is not there, a folder is
// refused, a file that cannot be read is an access fault, not a diskette
// fault.
TEST_F(DosServicesTest, ScreenImagesComeFromRegularFilesOnly) {
  const std::string image = mlogtest::screenImageHeader(2, 0) + "OK";
  put(dir / "image.scc", image);
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::vector<int> errors;
  };
  // What a link leads to decides: a link to an image is loaded, a link to a device is treated as a
  // missing file.
  std::vector<Case> cases = {
      {"a FIFO", mlogtest::makeFifo, {53}},
      {"a socket", mlogtest::makeSocket, {53}},
      {"a device", [](const fs::path& at) { mlogtest::makeDeviceLink(at, "/dev/zero"); }, {53}},
      {"a folder", [](const fs::path& at) { fs::create_directories(at); }, {75}},
      {"a link to an image", [&](const fs::path& at) { fs::create_symlink(dir / "image.scc", at); }, {}},
  };
  if (::geteuid() != 0)  // permissions do not stop root
    cases.push_back({"a file that cannot be read",
                     [&](const fs::path& at) {
                       put(at, image);
                       fs::permissions(at, fs::perms::none);
                     },
                     {75}});
  DosServices dos(con, dos::DriveMap("", "", dir / "cwd"));
  dos.setLoadSegment(colourTextSegment);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "cwd");
    fs::create_directories(dir / "cwd");
    c.make(dir / "cwd/MLOGMAIN.SCC");
    // A marker in the first byte of video memory: a load turns it into the 'O' of "OK", and a
    // refused file has to leave it as it was.
    con.video().bytes()[0] = '-';
    trapped.clear();
    dos.loadScreenImage("mlogmain.scc", 0);
    EXPECT_EQ(trapped, c.errors);
    EXPECT_EQ(con.video().bytes()[0], c.errors.empty() ? 'O' : '-');
  }
}

TEST_F(DosServicesTest, CommandsRunTheInterpreterBesideTheProgramOrComspec) {
  DosServices dos(con, dos::DriveMap("", "", data));
  ::unsetenv("COMSPEC");
  ::setenv("MLOG_DRIVE_A", (dir / "a").c_str(), 1);
  // Drive A is not set in this DriveMap; the interpreter takes it from MLOG_DRIVE_A, which it
  // inherits, so the variable is set before the call.
  dos.runCommand("md a:\\MADE");  // mlogcmd of this build, beside the test programs
  EXPECT_TRUE(fs::is_directory(dir / "a/MADE"));
  EXPECT_FALSE(display.handedOver);

  // Two different failures give the same number, 5: a command one character over the limit of 124,
  // and an interpreter that cannot be found. After both, as after the command that worked, the
  // display must be back with the program.
  dos.runCommand(std::string(125, 'x'));
  ::setenv("COMSPEC", (dir / "no-such-interpreter").c_str(), 1);
  dos.runCommand("echo");
  ::unsetenv("COMSPEC");
  ::unsetenv("MLOG_DRIVE_A");
  EXPECT_EQ(trapped, (std::vector<int>{5, 5}));
  EXPECT_FALSE(display.handedOver);
}

}  // namespace
}  // namespace console
