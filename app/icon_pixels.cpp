// Draws the program's SVG icon at the sizes its window carries, as Qt's SVG icon engine draws
// it, and writes the pixels as a C++ header: the program then shows its icon without Qt's SVG
// support or any image plugin, which would cost it most of a megabyte.
//   icon_pixels SVG HEADER SIZE...
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>   // std::fprintf
#include <cstdlib>  // std::atoi
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: icon_pixels SVG HEADER SIZE...\n");
    return 2;
  }
  QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
  if (!renderer.isValid()) {
    std::fprintf(stderr, "icon_pixels: %s: not an SVG image that Qt draws\n", argv[1]);
    return 1;
  }
  std::vector<int> sizes;
  for (int i = 3; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));

  std::string text =
      "// Written by icon_pixels from the program's SVG icon: premultiplied ARGB pixels, a row\n"
      "// after the other, of each size the window carries.\n"
      "#pragma once\n\n#include <cstdint>\n\nnamespace maladies::icon_pixels {\n\n";
  char hex[16];
  for (const int size : sizes) {
    // As the engine draws an icon of that size: on transparent premultiplied pixels, the whole
    // picture scaled to the square.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    text += "inline constexpr std::uint32_t kPixels" + std::to_string(size) + "[] = {";
    for (int y = 0; y < size; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
      for (int x = 0; x < size; ++x) {
        std::snprintf(hex, sizeof hex, "%s0x%08x", (x % 8 == 0) ? "\n    " : " ", row[x]);
        text += hex;
        text += ',';
      }
    }
    text += "\n};\n\n";
  }
  text += "struct Size {\n  int side;\n  const std::uint32_t* pixels;\n};\n\n";
  text += "inline constexpr Size kSizes[] = {";
  for (const int size : sizes) {
    text += "{" + std::to_string(size) + ", kPixels" + std::to_string(size) + "}, ";
  }
  text += "};\n\n}  // namespace maladies::icon_pixels\n";

  std::ofstream out(argv[2], std::ios::binary);
  out << text;
  if (!out.flush()) {
    std::fprintf(stderr, "icon_pixels: %s: cannot write\n", argv[2]);
    return 1;
  }
  return 0;
}
