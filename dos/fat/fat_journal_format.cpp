// The journal's format (fat_journal.h), the same on every host: what is
// added to it, and its records read back from its bytes.
#include <cstring>
#include <string_view>

#include "fat_error.h"
#include "fat_journal.h"

namespace dos::fat {

namespace {

constexpr std::string_view magic = "MLOGJRN2";
constexpr std::uint64_t hashStart = 0xcbf29ce484222325;
constexpr std::size_t maxBuffered = 1 << 20;

std::uint64_t hashOn(std::uint64_t hash, const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001b3;
  return hash;
}

// Reads the journal's numbers and byte runs front to back; any read past
// the end makes it torn.
class Cursor {
 public:
  explicit Cursor(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::optional<std::uint64_t> number(int bytes) {
    if (bytes_.size() - at_ < static_cast<std::size_t>(bytes)) return std::nullopt;
    std::uint64_t value = 0;
    for (int i = bytes; i-- > 0;) value = (value << 8) | bytes_[at_ + static_cast<std::size_t>(i)];
    at_ += static_cast<std::size_t>(bytes);
    return value;
  }
  std::optional<std::vector<std::uint8_t>> run(std::uint64_t size) {
    if (bytes_.size() - at_ < size) return std::nullopt;
    auto from = bytes_.begin() + static_cast<std::ptrdiff_t>(at_);
    at_ += static_cast<std::size_t>(size);
    return std::vector<std::uint8_t>(from, from + static_cast<std::ptrdiff_t>(size));
  }
  std::size_t at() const { return at_; }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::filesystem::path journalPathFor(const std::filesystem::path& image) {
  return image.parent_path() / ("." + image.filename().string() + ".mlog-journal");
}

bool journalBeside(const std::filesystem::path& image) {
  std::error_code error;
  return std::filesystem::symlink_status(journalPathFor(image), error).type() != std::filesystem::file_type::not_found &&
         !error;
}

void JournalFile::begin() {
  hash_ = hashStart;
  hashed_ = 0;
  add(magic.data(), magic.size());
  add(image_.size(), 8);
}

void JournalFile::add(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  if (buffer_.size() >= maxBuffered) writeBuffered();
}

// The hash runs over the bytes as they leave the buffer and at the end, so
// that data dropped from the buffer is never hashed.
void JournalFile::hashBuffered() {
  hash_ = hashOn(hash_, buffer_.data() + hashed_, buffer_.size() - hashed_);
  hashed_ = buffer_.size();
}

void JournalFile::add(std::uint64_t value, int bytes) {
  std::uint8_t out[8];
  for (int i = 0; i < bytes; ++i, value >>= 8) out[i] = static_cast<std::uint8_t>(value & 0xFF);
  add(out, static_cast<std::size_t>(bytes));
}

// Past maxData the image is flushed before the commit and the data already
// in the journal would only be written and flushed a second time: the
// journal starts again without it. Nothing of it has reached its file yet.
static_assert(JournalFile::maxData + 4096 < maxBuffered);

void JournalFile::addData(std::uint64_t offset, const void* data, std::size_t size) {
  bool held = holdsAllData();
  dataAdded_ += size;
  if (!holdsAllData()) {
    if (held) {
      buffer_.clear();
      begin();
    }
    return;
  }
  add("D", 1);
  add(offset, 8);
  add(size, 4);
  add(data, size);
}

void JournalFile::addEnd(const JournalRecords& overwrites) {
  for (const JournalRecord& record : overwrites) {
    add("O", 1);
    add(record.offset, 8);
    add(record.after.size(), 4);
    add(record.before.data(), record.before.size());
    add(record.after.data(), record.after.size());
  }
  add("E", 1);
  hashBuffered();
  std::uint64_t hash = hash_;
  add(hash, 8);
  hashed_ = buffer_.size();
}

std::optional<JournalRecords> parseJournal(const std::vector<std::uint8_t>& bytes, std::uint64_t imageSize) {
  if (bytes.size() < magic.size() + 17 || std::memcmp(bytes.data(), magic.data(), magic.size()) != 0)
    return std::nullopt;
  Cursor in(bytes);
  in.run(magic.size());
  if (in.number(8) != imageSize) return std::nullopt;
  auto inImage = [&](std::uint64_t offset, std::uint64_t length) { return offset <= imageSize && length <= imageSize - offset; };
  JournalRecords records;
  for (;;) {
    std::optional<std::uint64_t> tag = in.number(1);
    if (!tag) return std::nullopt;
    if (*tag == 'E') break;
    if (*tag != 'D' && *tag != 'O') return std::nullopt;
    std::optional<std::uint64_t> offset = in.number(8), length = in.number(4);
    if (!offset || !length || !inImage(*offset, *length)) return std::nullopt;
    JournalRecord record{*offset, {}, {}, *tag == 'D'};
    if (!record.newData) {
      std::optional<std::vector<std::uint8_t>> before = in.run(*length);
      if (!before) return std::nullopt;
      record.before = std::move(*before);
    }
    std::optional<std::vector<std::uint8_t>> after = in.run(*length);
    if (!after) return std::nullopt;
    record.after = std::move(*after);
    records.push_back(std::move(record));
  }
  std::size_t hashed = in.at();
  if (in.number(8) != hashOn(hashStart, bytes.data(), hashed) || in.at() != bytes.size()) return std::nullopt;
  return records;
}

bool commitToFinish(const JournalRecords& records,
                    const std::function<void(std::uint64_t offset, void* buffer, std::size_t size)>& read) {
  bool begun = false;
  for (const JournalRecord& record : records) {
    if (record.newData) continue;
    std::vector<std::uint8_t> now(record.after.size());
    read(record.offset, now.data(), now.size());
    begun = begun || now == record.after;
    if (now != record.after && now != record.before) return false;  // stale
  }
  return begun;
}

}  // namespace dos::fat
