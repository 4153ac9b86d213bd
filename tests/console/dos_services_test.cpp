#include "dos_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "dos_drives.h"
#include "dos_names.h"
#include "file_helpers.h"
#include "screen_image.h"
#include "temp_folder.h"
#include "test_console.h"

namespace console {
namespace {

namespace fs = std::filesystem;
using mlogtest::put;
using mlogtest::slurp;

struct DosServicesFixture : ::testing::Test, mlogtest::TestConsole {
  mlogtest::TempFolder dir{"dos_services"};
  fs::path data = dir / "data";
  std::vector<int> trapped;

  void SetUp() override {
    put(data / "mntdata/LOG.DAT", "1");
    put(data / "mntdata/car.dat", "2");
    put(data / "mntdata/README", "3");
    put(data / "mntdata/verylongname.txt", "4");
    put(data / "mntdata/two.dots.txt", "5");
    fs::create_directories(data / "mntdata/SUB");
    put(dir / "a/TEST.TXT", "6");
    fs::create_directories(dir / "empty");
    put(dir / "notafolder", "7");
    errors.install([this] {
      trapped.push_back(errors.currentError());
      return Resume::next;
    });
  }
  std::vector<std::string> screenLines() {
    std::vector<std::string> lines;
    for (int row = 1; row < con.row(); ++row) {
      const std::string line = text(row);
      lines.push_back(line.substr(0, line.find_last_not_of(std::string(" \0", 2)) + 1));
    }
    return lines;
  }
};

TEST_F(DosServicesFixture, ListingsByteForByteAndTheirErrors) {
  struct Case {
    fs::path driveA;
    std::string spec;
    std::vector<std::string> lines;  // before the free-bytes line; trailing blanks dropped
    int error;                       // 0: the free-bytes line ends it
  };
  std::string c = "C:\\" + [&] {
    std::string below = data.relative_path().string();
    for (char& ch : below) if (ch == '/') ch = '\\';
    return dos::upperAscii(below);  // as DOS shows it, whatever the host's case
  }();
  const std::string dots = ".           <DIR> ..          <DIR> ";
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
    ASSERT_EQ(lines.size(), k.lines.size() + 1);
    const std::string& free = lines.back();
    const std::string tail = " Bytes free";
    bool wellFormed = free.size() > tail.size() + 1 && free[0] == ' ' && free.ends_with(tail) &&
                      free.find_first_not_of("0123456789", 1) == free.size() - tail.size();
    EXPECT_TRUE(wellFormed) << free;
    lines.pop_back();
    EXPECT_EQ(lines, k.lines);
  }
}

TEST_F(DosServicesFixture, OutputFilesByNumber) {
  DosServices dos(con, dos::DriveMap("", "", data));
  put(data / "OUT.TXT", "an older and longer content");
  dos.openForOutput("out.txt", 3);
  EXPECT_EQ(slurp(data / "OUT.TXT"), "");  // emptied at open
  dos.writeLine(3, "one");
  dos.writeLine(3, "");
  dos.openForOutput("mntdata\\new.txt", 15);
  dos.writeLine(15, "x");
  dos.closeAll();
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
  EXPECT_EQ(trapped, (std::vector<int>{52, 52, 52, 76, 55}));
  EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 3);  // no temporary file
}

TEST_F(DosServicesFixture, ScreenImagesLoadIntoVideoMemoryOnly) {
  auto image = [](std::uint16_t length, const std::string& bytes) {
    return mlogtest::screenImageHeader(length, 0) + bytes;
  };
  struct Case { std::string content; std::uint16_t offset; int error; std::size_t at; std::string expected; };
  const std::vector<Case> cases = {
      {image(4, "A\x1f" "B\x2e"), 0, 0, 0, "A\x1f" "B\x2e"},
      {image(2, "xyTRAILING"), 160, 0, 160, "xy"},
      {image(0xFFFF, std::string(0xFFFF, 'z')), 0x7FFE, 0, 0x7FFE, "zz"},  // the rest falls outside
      {image(10, "short"), 0, 54, 0, {}},
      {std::string("\xFD\0\0", 3), 0, 54, 0, {}},
  };
  DosServices dos(con, dos::DriveMap("", "", data));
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

TEST_F(DosServicesFixture, CommandsRunTheInterpreterBesideTheProgramOrComspec) {
  DosServices dos(con, dos::DriveMap("", "", data));
  ::unsetenv("COMSPEC");
  ::setenv("MLOG_DRIVE_A", (dir / "a").c_str(), 1);
  dos.runCommand("md a:\\MADE");  // mlogcmd of this build, beside the test programs
  EXPECT_TRUE(fs::is_directory(dir / "a/MADE"));
  EXPECT_FALSE(display.handedOver);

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
