// mkscreen FILE: writes a MOTORLOG main-program screen image, the kind of
// file mlogarch reloads whenever its file-name prompt is left. Seven header
// bytes (kind FDh, segment B800h, offset 0, length 4000, words little-endian),
// then the text page.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "main_screen_page.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: mkscreen FILE  (writes an mlogmain.scc screen image)\n";
    return 2;
  }
  const auto page = tools::mainScreenPage();
  const unsigned char header[7] = {0xFD, 0x00, 0xB8, 0x00, 0x00,
                                   static_cast<unsigned char>(tools::pageBytes & 0xFF),
                                   static_cast<unsigned char>(tools::pageBytes >> 8)};
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  out.write(reinterpret_cast<const char*>(page.data()), static_cast<std::streamsize>(page.size()));
  out.close();
  if (!out) {
    std::cerr << "mkscreen: cannot write " << argv[1] << ": " << std::strerror(errno) << '\n';
    return 1;
  }
  return 0;
}
