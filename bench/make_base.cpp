// Writes a generated disease base to a file: make_base [--full] [--long] [--records=N] FILE.
#include <cstdlib>  // std::stoul
#include <fstream>
#include <iostream>
#include <string>

#include "tests/generator/base_generator.h"

int main(int argc, char* argv[]) {
  maladies::generator::BaseShape shape;
  std::string file;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--full") {
      shape.fillStore = true;
    } else if (argument == "--long") {
      UseLongNames(shape);
    } else if (argument.rfind("--records=", 0) == 0) {
      shape.records = std::stoul(argument.substr(10));
    } else if (argument.starts_with("-") || !file.empty()) {
      file.clear();  // an option it does not know, or a second file: the usage, not a base
      break;
    } else {
      file = argument;
    }
  }
  if (file.empty()) {
    std::cerr << "usage: make_base [--full] [--long] [--records=N] FILE\n";
    return 2;
  }
  std::ofstream(file, std::ios::binary) << maladies::generator::MakeDiseaseBase(shape);
  return 0;
}
