// No silent loss to another writer: while another process has the image
// open to write, or holds a flock or an fcntl lock on it, a write is
// refused as write protected (70) and the image is left as it was, also
// when that process came after the transaction's first change; a process
// that only reads it does not stand in the way. Each holder is a child
// process of the test, bounded by an alarm.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "fat_engine_helpers.h"
#include "fat_images.h"
#include "file_helpers.h"

namespace {

using namespace mlogtest;
namespace fs = std::filesystem;
using dos::fat::Transaction;
using dos::fat::Volume;
using dos::fat::WriteMode;

// A child process that holds the image as `hold` does until it is killed.
class Holder {
 public:
  Holder(const fs::path& image, const std::function<bool(int fd)>& hold, int flags) {
    int ready[2];
    if (::pipe(ready) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::alarm(30);
      int fd = ::open(image.c_str(), flags | O_CLOEXEC);
      char ok = fd >= 0 && hold(fd) ? 1 : 0;
      if (::write(ready[1], &ok, 1) != 1) ::_exit(2);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    held_ = ::read(ready[0], &ok, 1) == 1 && ok == 1;
    ::close(ready[0]);
  }
  ~Holder() { leave(); }
  bool held() const { return held_; }
  void leave() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

bool nothing(int) { return true; }
bool flocked(int fd) { return ::flock(fd, LOCK_SH | LOCK_NB) == 0; }
bool fcntlLocked(int fd) {
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  return ::fcntl(fd, F_SETLK, &lock) == 0;
}

struct Case {
  const char* what;
  std::function<bool(int)> hold;
  int flags;
  bool refused;
};

class FatOtherWriters : public FatWriteModeTest {
 protected:
  FatOtherWriters() : FatWriteModeTest("fat_other_writers") {}
  void SetUp() override {
    makeImage(image, 1440);
    put(dir / "old", pattern(3000, 1));
    mcopyIn(image, dir / "old", "OLD.DAT");
  }
  int write(const std::string& name) {
    return dosErrorOf([&] {
      Volume volume = open();
      Transaction transaction(volume);
      transaction.writeFile({}, dosName(name), pattern(5000, 2), {});
      transaction.commit();
    });
  }
};

TEST_P(FatOtherWriters, AnotherWriterMakesTheImageInUse) {
  const Case cases[] = {
      {"open to write", nothing, O_RDWR, true},
      {"open to write only", nothing, O_WRONLY, true},
      {"a flock, read only", flocked, O_RDONLY, true},
      {"an fcntl lock, read only", fcntlLocked, O_RDONLY, true},
      {"open to read", nothing, O_RDONLY, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string before = slurp(image);
    Holder holder(image, c.hold, c.flags);
    ASSERT_TRUE(holder.held());
    EXPECT_EQ(write("NEW.DAT"), c.refused ? dos::dos_error::permissionDenied : 0);
    if (c.refused) {
      EXPECT_TRUE(slurp(image) == before) << "written while another program had it";
      holder.leave();
      EXPECT_EQ(write("NEW.DAT"), 0) << "still refused once it has gone";
    }
    EXPECT_TRUE(readAll(Volume(image), {}, "NEW.DAT") == pattern(5000, 2));
    EXPECT_EQ(fsckProblems(image), "");
  }
}

// One that comes between the first change and the commit: the commit is
// refused before anything an entry reaches is written, and goes through
// once it has gone.
TEST_P(FatOtherWriters, AWriterThatComesBeforeTheCommitStopsIt) {
  Volume volume = open();
  Transaction transaction(volume);
  transaction.writeFile({}, dosName("NEW.DAT"), pattern(5000, 2), {});
  Holder holder(image, nothing, O_RDWR);
  ASSERT_TRUE(holder.held());
  EXPECT_EQ(dosErrorOf([&] { transaction.commit(); }), dos::dos_error::permissionDenied);
  EXPECT_EQ(Volume(image).list({}).size(), 1u) << "the new file is there already";
  EXPECT_EQ(fsckProblems(image), "");
  holder.leave();
  EXPECT_EQ(dosErrorOf([&] { transaction.commit(); }), 0);
  EXPECT_TRUE(readAll(Volume(image), {}, "NEW.DAT") == pattern(5000, 2));
}

INSTANTIATE_TEST_SUITE_P(Modes, FatOtherWriters, everyWriteMode(), writeModeName);

}  // namespace
