#include "fat_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

#include "fat_error.h"
#include "image_replacement.h"
#include "unique_fd.h"

namespace dos::fat {

namespace {

constexpr std::string_view magic = "MLOGJRN1";

void append(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i, value >>= 8) out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// Reads the journal's numbers and byte runs front to back; any read past
// the end makes it torn.
class Cursor {
 public:
  explicit Cursor(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  bool take(std::size_t size) {
    if (bytes_.size() - at_ < size) return false;
    at_ += size;
    return true;
  }
  std::optional<std::uint64_t> number(int bytes) {
    std::size_t from = at_;
    if (!take(static_cast<std::size_t>(bytes))) return std::nullopt;
    std::uint64_t value = 0;
    for (int i = bytes; i-- > 0;) value = (value << 8) | bytes_[from + static_cast<std::size_t>(i)];
    return value;
  }
  std::optional<std::vector<std::uint8_t>> run(std::size_t size) {
    std::size_t from = at_;
    if (!take(size)) return std::nullopt;
    return std::vector<std::uint8_t>(bytes_.begin() + static_cast<std::ptrdiff_t>(from),
                                     bytes_.begin() + static_cast<std::ptrdiff_t>(from + size));
  }
  std::size_t at() const { return at_; }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::uint64_t journalHash(const std::uint8_t* data, std::size_t size) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001b3;
  return hash;
}

std::filesystem::path journalPathFor(const std::filesystem::path& image) {
  return image.parent_path() / ("." + image.filename().string() + ".mlog-journal");
}

std::unique_ptr<JournalFile> JournalFile::create(const Medium& image) {
  std::unique_ptr<ReplacementFile> file;
  try {
    file = std::make_unique<ReplacementFile>(journalPathFor(image.path()));
  } catch (const std::system_error& error) {
    int e = error.code().value();
    if (e == EACCES || e == EPERM || e == EROFS) return nullptr;
    throwHostError(e, true, "create journal");
  }
  return std::unique_ptr<JournalFile>(new JournalFile(image, std::move(file)));
}

void JournalFile::commit(const Journal& journal) {
  std::vector<std::uint8_t> bytes(magic.begin(), magic.end());
  append(bytes, image_.size(), 8);
  append(bytes, journal.records.size(), 4);
  for (const JournalRecord& record : journal.records) {
    append(bytes, record.offset, 8);
    append(bytes, record.after.size(), 4);
    bytes.insert(bytes.end(), record.before.begin(), record.before.end());
    bytes.insert(bytes.end(), record.after.begin(), record.after.end());
  }
  append(bytes, journal.data.size(), 4);
  for (const JournalDataRun& run : journal.data) {
    append(bytes, run.offset, 8);
    append(bytes, run.length, 8);
    append(bytes, run.hash, 8);
  }
  append(bytes, journalHash(bytes.data(), bytes.size()), 8);
  image_.beforeWrite();
  writeAllAt(file_->fd(), 0, bytes.data(), bytes.size());
  putInPlace(image_, *file_, "write journal");
}

std::optional<Journal> readJournal(const std::filesystem::path& image, std::uint64_t imageSize) {
  UniqueFd fd(::open(journalPathFor(image).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.valid()) return std::nullopt;
  // A journal holds at most every byte of the image twice.
  off_t size = ::lseek(fd.get(), 0, SEEK_END);
  if (size < 0 || static_cast<std::uint64_t>(size) > 2 * imageSize + (1u << 20)) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = ::pread(fd.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    done += static_cast<std::size_t>(n);
  }
  if (bytes.size() < magic.size() + 8 || std::memcmp(bytes.data(), magic.data(), magic.size()) != 0)
    return std::nullopt;
  std::size_t hashed = bytes.size() - 8;
  Cursor tail(bytes);
  tail.take(hashed);
  if (tail.number(8) != journalHash(bytes.data(), hashed)) return std::nullopt;

  Cursor in(bytes);
  in.take(magic.size());
  std::optional<std::uint64_t> size8 = in.number(8), count = in.number(4);
  if (size8 != imageSize || !count) return std::nullopt;
  Journal journal;
  auto inImage = [&](std::uint64_t offset, std::uint64_t length) { return offset <= imageSize && length <= imageSize - offset; };
  for (std::uint64_t i = 0; i < *count; ++i) {
    std::optional<std::uint64_t> offset = in.number(8), length = in.number(4);
    if (!offset || !length || !inImage(*offset, *length)) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> before = in.run(*length), after = in.run(*length);
    if (!before || !after) return std::nullopt;
    journal.records.push_back(JournalRecord{*offset, std::move(*before), std::move(*after)});
  }
  std::optional<std::uint64_t> runs = in.number(4);
  for (std::uint64_t i = 0; runs && i < *runs; ++i) {
    std::optional<std::uint64_t> offset = in.number(8), length = in.number(8), hash = in.number(8);
    if (!offset || !length || !hash || !inImage(*offset, *length)) return std::nullopt;
    journal.data.push_back(JournalDataRun{*offset, *length, *hash});
  }
  if (!runs || in.at() != hashed) return std::nullopt;
  return journal;
}

void removeJournal(const std::filesystem::path& image) noexcept { ::unlink(journalPathFor(image).c_str()); }

}  // namespace dos::fat
