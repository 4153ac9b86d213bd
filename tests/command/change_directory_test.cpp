// CD on each kind of drive: it shows a drive's current directory, moves
// it, and the drive's relative paths start there (COPY, IF EXIST, MD);
// what it cannot go to leaves the current directory where it was. The
// same script on a folder drive and on a FAT image made by mkfs.fat.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "batch_runs.h"
#include "dos_names.h"
#include "fat_images.h"
#include "file_helpers.h"
#include "script_output.h"
#include "temp_folder.h"

namespace command {
namespace {

namespace fs = std::filesystem;
using mlogtest::batchFile;
using mlogtest::crlf;
using mlogtest::put;
using mlogtest::slurp;

// A file below `root` by its DOS path, whatever the case of the host names.
std::string readByDosPath(const fs::path& root, const std::string& path) {
  fs::path at = root;
  for (const fs::path& part : fs::path(path)) {
    fs::path found;
    for (const fs::directory_entry& entry : fs::directory_iterator(at))
      if (dos::upperAscii(entry.path().filename().string()) == part.string()) found = entry.path();
    if (found.empty()) return "(no " + path + ")";
    at = found;
  }
  return slurp(at);
}

// Runs RUN.BAT in `cwd` (C: rooted at `cRoot`) with drive A at `driveA`.
std::string run(const fs::path& cwd, const fs::path& cRoot, const fs::path& driveA) {
  return mlogtest::runBatchLine(dos::DriveMap(driveA, "", cwd, cRoot), "run").screen;
}

TEST(ChangeDirectory, OnAFolderDriveAndOnAnImageAlike) {
  struct Drive {
    std::string kind;
    std::function<fs::path(const fs::path& dir)> make;  // A: with an empty MNTDATA
    std::function<std::string(const fs::path& driveA, const std::string& path)> read;
  };
  const std::vector<Drive> drives = {
      {"a folder",
       [](const fs::path& dir) {
         fs::create_directories(dir / "a/mntdata");
         return dir / "a";
       },
       readByDosPath},
      {"a FAT image",
       [](const fs::path& dir) {
         mlogtest::makeImage(dir / "a.img", 1440);
         mlogtest::mtools({"mmd", "-i", (dir / "a.img").string(), "::MNTDATA"});
         return dir / "a.img";
       },
       [](const fs::path& a, const std::string& path) { return mlogtest::mtype(a, path); }},
  };
  const std::string script = batchFile({
      "cd a:", "cd a:\\mntdata", "cd a:", "copy log.dat a:", "if exist a:log.dat echo seen",
      "md a:old", "cd a:old", "cd a:", "copy log.dat a:kept.dat", "cd a:..", "cd a:",
      "cd a:\\nowhere", "cd a:\\mntdata\\log.dat", "cd a:*.*", "cd q:", "cd a:",
  });
  const std::string expected = crlf({
      "A:\\", "A:\\MNTDATA", "        1 file(s) copied", "seen", "A:\\MNTDATA\\OLD", "        1 file(s) copied",
      "A:\\MNTDATA", "Invalid directory", "Invalid directory", "Invalid directory", "Invalid drive specification",
      "A:\\MNTDATA",
  });
  const mlogtest::TempFolder dir("change_directory");
  for (const Drive& drive : drives) {
    SCOPED_TRACE(drive.kind);
    dir.clear();
    fs::path driveA = drive.make(dir);
    put(dir / "c/log.dat", "log records");
    put(dir / "c/run.bat", script);
    EXPECT_EQ(run(dir / "c", dir, driveA), expected);
    EXPECT_EQ(drive.read(driveA, "MNTDATA/LOG.DAT"), "log records");
    EXPECT_EQ(drive.read(driveA, "MNTDATA/OLD/KEPT.DAT"), "log records");
    if (drive.kind == "a FAT image") {
      EXPECT_EQ(mlogtest::fsckProblems(driveA), "");
    }
  }
}

// C: is the host's own file system: CD moves the folder the relative paths
// and the echo-on prompt start from, never above C:'s root.
TEST(ChangeDirectory, OnTheHostDrive) {
  const mlogtest::TempFolder dir("change_directory_c");
  put(dir / "c/sub/note.txt", "in sub");
  put(dir / "c/run.bat", batchFile({"cd", "cd sub", "cd", "copy note.txt copy.txt", "cd..", "cd\\", "cd", "cd ..",
                                    "cd", "chdir c:\\c\\sub", "echo on", "rem the prompt"}));
  EXPECT_EQ(run(dir / "c", dir, ""), crlf({"C:\\C", "C:\\C\\SUB", "        1 file(s) copied", "C:\\", "C:\\", "",
                                          "C:\\C\\SUB>rem the prompt"}));
  EXPECT_EQ(slurp(dir / "c/sub/copy.txt"), "in sub");
}

}  // namespace
}  // namespace command
