#include "base/loader.h"

#include <fcntl.h>     // open
#include <sys/stat.h>  // stat, fstat
#include <unistd.h>    // read, close

#include <algorithm>  // std::min
#include <array>
#include <cerrno>
#include <cstdint>  // std::uint64_t
#include <cstring>  // std::memchr, std::memcpy
#include <string>

#include "base/failure.h"

namespace maladies {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFile = '\x1A';
constexpr std::size_t kBlockSize = 64 * 1024;

// The message the error box shows for a failed file operation with this errno.
std::string IoMessage(int error) {
  switch (error) {
    case ENOENT:
      return "Fichier introuvable";
    case EACCES:
    case EPERM:
      return "Acc\xE8s au fichier refus\xE9";
    case EMFILE:
    case ENFILE:
      return "Trop de fichiers ouverts";
    default:
      return "Erreur E/S " + std::to_string(error);
  }
}

[[noreturn]] void RefuseLine(std::size_t number) {
  throw DataError("Ligne " + std::to_string(number) + " sans ';' dans ses " +
                  std::to_string(kLineReach) + " premiers caract\xE8res");
}

// Splits the byte stream into lines and lays each record into the image as its line ends. A
// line that starts and ends within one block is read where it stands, and its record copied
// from the block straight into the image; only a line that runs across blocks gathers its
// first 200 characters aside.
class RecordReader {
 public:
  RecordReader(DiseaseStore::Cells& image, LineObserver* observer)
      : image_(image), observer_(observer) {}

  // Takes the next block; false once the end-of-file byte has been met.
  bool Take(std::string_view block) {
    const char* const data = block.data();
    std::size_t i = 0;
    if (skip_line_feed_ && !block.empty()) {
      skip_line_feed_ = false;
      if (data[0] == kLineFeed) i = 1;
    }
    // Searched once per block: nothing past it is part of the file.
    const auto* const end_of_file =
        static_cast<const char*>(std::memchr(data + i, kEndOfFile, block.size() - i));
    const std::size_t size = end_of_file != nullptr ? end_of_file - data : block.size();
    while (i < size) {
      const auto* const carriage_return =
          static_cast<const char*>(std::memchr(data + i, kCarriageReturn, size - i));
      const std::size_t stop = carriage_return != nullptr ? carriage_return - data : size;
      if (carriage_return != nullptr && length_ == 0) {
        const std::string_view line(data + i, stop - i);
        EndLine(line.substr(0, kLineReach), line.size(), LineEnd::CarriageReturn);
      } else {
        Gather({data + i, stop - i});
        if (carriage_return == nullptr) break;
        EndGatheredLine(LineEnd::CarriageReturn);
      }
      i = stop + 1;
      if (i < size && data[i] == kLineFeed) {
        ++i;
      } else if (i == block.size()) {
        skip_line_feed_ = true;  // the line feed, if any, opens the next block
      }
    }
    offset_ += block.size();
    if (end_of_file == nullptr) return true;
    const std::size_t line_number = lines_ + 1;
    if (length_ != 0) EndGatheredLine(LineEnd::EndOfFileByte);
    if (observer_ != nullptr) observer_->EndOfFileByte(offset_ - block.size() + size, line_number);
    return false;
  }

  // The end of the data: a last line without a line end counts like the others.
  void Finish() {
    if (length_ != 0) EndGatheredLine(LineEnd::EndOfSource);
  }

  std::size_t written() const { return written_; }

 private:
  // Part of a line that goes on in the next block, or ends where this part stops.
  void Gather(std::string_view part) {
    const std::size_t kept = std::min(part.size(), kLineReach - carried_);
    if (!carry_has_semicolon_ && std::memchr(part.data(), ';', kept) != nullptr) {
      carry_has_semicolon_ = true;
    }
    std::memcpy(carry_.data() + carried_, part.data(), kept);
    carried_ += kept;
    length_ += part.size();
    // Refused at once: the rest of the line, however long, would change nothing.
    if (length_ >= kLineReach && !carry_has_semicolon_) {
      ++lines_;
      Tell({carry_.data(), carried_}, length_, std::string_view::npos, LineEnd::Refused);
      RefuseLine(lines_);
    }
  }

  void EndGatheredLine(LineEnd end) {
    const std::size_t length = length_;
    length_ = 0;
    carried_ = 0;
    carry_has_semicolon_ = false;
    EndLine({carry_.data(), std::min(length, kLineReach)}, length, end);
  }

  void EndLine(std::string_view head, std::size_t length, LineEnd end) {
    ++lines_;
    if (length == 0) {  // an empty line holds no record
      Tell(head, length, std::string_view::npos, end);
      return;
    }
    const auto* const found = static_cast<const char*>(std::memchr(head.data(), ';', head.size()));
    if (found == nullptr) {
      Tell(head, length, std::string_view::npos, LineEnd::Refused);
      RefuseLine(lines_);
    }
    const std::size_t semicolon = found - head.data();
    if (semicolon + 1 > image_.size() - written_) {
      Tell(head, length, semicolon, end);
      throw DataError("Base trop grande : plus de " + std::to_string(kStoreCells) +
                      " caract\xE8res");
    }
    std::memcpy(image_.data() + written_, head.data(), semicolon + 1);
    written_ += semicolon + 1;
    Tell(head, length, semicolon, end, written_ - (semicolon + 1));
  }

  void Tell(std::string_view head, std::size_t length, std::size_t semicolon, LineEnd end,
            std::size_t record_cell = std::string_view::npos) {
    if (observer_ == nullptr) return;
    observer_->Line({lines_, head, length, semicolon, record_cell, end});
  }

  DiseaseStore::Cells& image_;
  LineObserver* const observer_;
  std::array<char, kLineReach> carry_{};
  std::size_t carried_ = 0;  // of the current line's first characters, kept in carry_
  bool carry_has_semicolon_ = false;
  std::size_t length_ = 0;  // characters of the current line seen in earlier parts
  bool skip_line_feed_ = false;
  std::size_t lines_ = 0;
  std::size_t written_ = 0;
  std::uint64_t offset_ = 0;  // of the next block in the source
};

class FileSource final : public ByteSource {
 public:
  explicit FileSource(const std::filesystem::path& path) {
    // Refused before opening: opening a FIFO with no writer would block, and a device may act
    // on being opened.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) throw IoError(IoMessage(errno));
    if (!S_ISREG(status.st_mode)) throw IoError(IoMessage(EACCES));
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) throw IoError(IoMessage(errno));
    // The name may have been replaced between the two looks.
    int error = 0;
    if (::fstat(fd_, &status) != 0) {
      error = errno;
    } else if (!S_ISREG(status.st_mode)) {
      error = EACCES;
    }
    if (error != 0) {
      ::close(fd_);
      throw IoError(IoMessage(error));
    }
  }

  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  ~FileSource() override {
    if (fd_ >= 0) ::close(fd_);
  }

  std::size_t ReadSome(std::span<char> buffer) override {
    for (;;) {
      const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
      if (count >= 0) return static_cast<std::size_t>(count);
      if (errno != EINTR) throw IoError(IoMessage(errno));
    }
  }

  void Close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) throw IoError(IoMessage(errno));
  }

 private:
  int fd_ = -1;
};

// Reads the whole source into the image, which the caller has set aside so that a failure leaves
// the real store alone. Every cell of the image is written.
void ReadImage(ByteSource& source, LineObserver* observer, DiseaseStore& image) {
  RecordReader reader(image.cells(), observer);
  std::array<char, kBlockSize> block;
  for (;;) {
    const std::size_t count = source.ReadSome(block);
    if (count == 0) {
      reader.Finish();
      break;
    }
    if (!reader.Take({block.data(), count})) break;
  }
  image.FillFrom(PositionOfCell(reader.written()));
}

}  // namespace

void LoadDiseaseStream(DiseaseStore& store, ByteSource& source, LineObserver* observer) {
  DiseaseStore image(DiseaseStore::Uninitialised{});
  ReadImage(source, observer, image);
  swap(store, image);
}

void LoadDiseaseFile(DiseaseStore& store, const std::filesystem::path& path,
                     LineObserver* observer) {
  FileSource file(path);
  DiseaseStore image(DiseaseStore::Uninitialised{});
  ReadImage(file, observer, image);
  file.Close();
  swap(store, image);
}

}  // namespace maladies
