// tindlebox_manual PATH: writes tindlebox(1), made from the command table, to PATH; the build
// runs it to make share/man/man1/tindlebox.1.
#include <fstream>
#include <iostream>

#include "cli/reference.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Aufruf: tindlebox_manual PFAD\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << tindlebox::cli::manual_page();
  out.close();
  return out ? 0 : 1;
}
