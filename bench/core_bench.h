// The counting pass that the core's and the window's figures share.
#pragma once

#include <memory>
#include <string>

#include "base/store.h"
#include "search/count.h"
#include "search/criteria.h"
#include "search/scan.h"

namespace maladies {
class Console;
}

namespace maladies::bench {

// "Nombre d'actions maladies" over the 6301 records of the counting base, every one matching.
struct CountingPass {
  CountingPass();
  void Run(Console& console);  // the pass, then the flush that ends every command

  std::unique_ptr<DiseaseStore> store;
  SearchCriteria criteria;
  ScanState scan;
  CountState count;
  std::string bytes;  // what one pass writes
};

CountingPass& TheCountingPass();

// A file on tmpfs, emptied before each iteration.
class ShmFile {
 public:
  explicit ShmFile(const std::string& name);
  ShmFile(const ShmFile&) = delete;
  ShmFile& operator=(const ShmFile&) = delete;
  ~ShmFile();

  int fd() const { return fd_; }
  void Empty();

 private:
  int fd_;
};

}  // namespace maladies::bench
