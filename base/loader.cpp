#include "base/loader.h"

#include <fcntl.h>     // open
#include <sys/stat.h>  // stat, fstat
#include <unistd.h>    // read, close

#include <algorithm>  // std::copy_n, std::min
#include <array>
#include <cerrno>
#include <memory>  // std::make_unique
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

// Splits the byte stream into lines and lays each record into the image as it completes.
class RecordWriter {
 public:
  explicit RecordWriter(DiseaseStore::Cells& image) : image_(image) {}

  // Takes the next block; false once the end-of-file byte has been met.
  bool Take(std::string_view block) {
    for (std::size_t i = 0; i < block.size();) {
      const char byte = block[i];
      if (after_carriage_return_) {
        after_carriage_return_ = false;
        if (byte == kLineFeed) {
          ++i;
          continue;
        }
      }
      if (byte == kEndOfFile) {
        Finish();
        return false;
      }
      if (byte == kCarriageReturn) {
        EndLine();
        after_carriage_return_ = true;
        ++i;
        continue;
      }
      // The run of ordinary bytes up to the next line end or end-of-file byte, in one step: a
      // long line costs a scan, not a test per byte.
      const std::size_t stop =
          std::min({block.find(kCarriageReturn, i), block.find(kEndOfFile, i), block.size()});
      const std::size_t run = stop - i;
      const std::size_t kept = std::min(run, kLineReach - line_length_);
      std::copy_n(block.data() + i, kept, line_.data() + line_length_);
      line_length_ += kept;
      in_line_ = true;
      i += run;
    }
    return true;
  }

  // The end of the data: a last line without a line end counts like the others.
  void Finish() {
    if (in_line_) EndLine();
  }

  std::size_t written() const { return written_; }

 private:
  void EndLine() {
    ++line_number_;
    const std::string_view line(line_.data(), line_length_);
    line_length_ = 0;
    in_line_ = false;
    if (line.empty()) return;  // an empty line holds no record
    const std::size_t semicolon = line.find(';');
    if (semicolon == std::string_view::npos) {
      throw DataError("Ligne " + std::to_string(line_number_) + " sans ';' dans ses " +
                      std::to_string(kLineReach) + " premiers caract\xE8res");
    }
    if (semicolon + 1 > image_.size() - written_) {
      throw DataError("Base trop grande : plus de " + std::to_string(kStoreCells) +
                      " caract\xE8res");
    }
    std::copy_n(line.data(), semicolon + 1, image_.data() + written_);
    written_ += semicolon + 1;
  }

  DiseaseStore::Cells& image_;
  std::array<char, kLineReach> line_{};
  std::size_t line_length_ = 0;
  bool in_line_ = false;  // bytes of a line have been seen since the last line end
  bool after_carriage_return_ = false;
  std::size_t line_number_ = 0;
  std::size_t written_ = 0;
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

// The store that the whole source makes, built aside so that a failure leaves the real one alone.
std::unique_ptr<DiseaseStore> ReadImage(ByteSource& source) {
  auto image = std::make_unique<DiseaseStore>();
  RecordWriter writer(image->cells());
  std::array<char, kBlockSize> block;
  for (;;) {
    const std::size_t count = source.ReadSome(block);
    if (count == 0) {
      writer.Finish();
      break;
    }
    if (!writer.Take({block.data(), count})) break;
  }
  image->FillFrom(PositionOfCell(writer.written()));
  return image;
}

}  // namespace

void LoadDiseaseStream(DiseaseStore& store, ByteSource& source) { store = *ReadImage(source); }

void LoadDiseaseFile(DiseaseStore& store, const std::filesystem::path& path) {
  FileSource file(path);
  const auto image = ReadImage(file);
  file.Close();
  store = *image;
}

}  // namespace maladies
