#include "tests/generator/base_generator.h"

#include <algorithm>  // std::min
#include <array>
#include <random>  // std::mt19937
#include <string_view>

#include "base/store.h"

namespace maladies::generator {
namespace {

// Words that medical names are made of, so that names have the spread of lengths, blanks and
// repeated stems of a real base.
constexpr std::array<std::string_view, 64> kWords = {
    "ABCES",       "ACCIDENT",  "ACNE",        "ADENOME",      "AIGUE",      "ALLERGIE",
    "ALIMENTAIRE", "ANEMIE",    "ANEVRISME",   "ANGINE",       "ARTHRITE",   "ARTHROSE",
    "ASTHME",      "BRONCHITE", "BURSITE",     "CANCER",       "CARDIAQUE",  "CEREBRAL",
    "CHRONIQUE",   "CIRRHOSE",  "COLIQUE",     "CONGENITALE",  "CYSTITE",    "DE",
    "DENTAIRE",    "DERMATITE", "DES",         "DIABETE",      "DU",         "ECZEMA",
    "EMBOLIE",     "ENTORSE",   "EPILEPSIE",   "FRACTURE",     "GASTRITE",   "GRIPPE",
    "HEPATITE",    "HERNIE",    "INFECTION",   "INSUFFISANCE", "ISCHEMIQUE", "LA",
    "LE",          "LOMBAIRE",  "MALADIE",     "MIGRAINE",     "NEVRALGIE",  "OTITE",
    "PULMONAIRE",  "RENALE",    "RHINITE",     "SCIATIQUE",    "SINUSITE",   "SYNDROME",
    "TENDINITE",   "THROMBOSE", "TRANSITOIRE", "TUBERCULOSE",  "ULCERE",     "URINAIRE",
    "VASCULAIRE",  "VEINEUSE",  "VIRALE",      "ZONA",
};

constexpr std::size_t kCodes = 4;

class Generator {
 public:
  explicit Generator(const BaseShape& shape) : shape_(shape), random_(shape.seed) {}

  std::string Make() {
    std::string base;
    std::size_t cells = 0;
    std::size_t records = 0;
    const auto done = [&] {
      return shape_.fillStore ? kStoreCells - cells <= 100 : records >= shape_.records;
    };
    while (!done()) {
      std::size_t length = Between(shape_.shortestName, shape_.longestName);
      // Near the end of a full store a name takes what is left, keeping one cell for the end
      // mark.
      if (shape_.fillStore) length = std::min(length, kStoreCells - cells - kCodes - 2);
      const std::string name = Name(length);
      const std::size_t lines = Between(1, 4);
      for (std::size_t line = 0; line < lines && !done(); ++line) {
        if (shape_.fillStore && kStoreCells - cells < kCodes + length + 2) break;
        base += Codes();
        base += name;
        base += ";\r\n";
        cells += kCodes + length + 1;
        ++records;
      }
    }
    return base;
  }

 private:
  std::size_t Between(std::size_t low, std::size_t high) {
    return low + static_cast<std::size_t>(random_() % (high - low + 1));
  }

  // Body part 1 to 4 (0 would end a count), link 0 to 2, system 1 to 9, diagnostic 0 to 2.
  std::string Codes() {
    return {static_cast<char>('0' + Between(1, 4)), static_cast<char>('0' + Between(0, 2)),
            static_cast<char>('0' + Between(1, 9)), static_cast<char>('0' + Between(0, 2))};
  }

  // Whole words while they fit, the last one cut to the length asked for.
  std::string Name(std::size_t length) {
    std::string name;
    while (name.size() < length) {
      if (!name.empty()) name += ' ';
      name += kWords[Between(0, kWords.size() - 1)];
    }
    name.resize(length);
    if (name.back() == ' ') name.back() = 'S';  // a plural rather than a blank before the ";"
    return name;
  }

  const BaseShape& shape_;
  std::mt19937 random_;
};

}  // namespace

std::string MakeDiseaseBase(const BaseShape& shape) { return Generator(shape).Make(); }

}  // namespace maladies::generator
