// The stand-in command interpreter of the tests on Windows
// (fake_interpreter.h names it COMSPEC): appends one line for its call to
// the file MLOG_FAKE_INTERPRETER_RECORD names, its first argument in
// brackets and the others joined by blanks in brackets of their own, the
// one command line that cmd.exe would run: "[/C][mlogback.bat a LOG.DAT]".
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const char* record = std::getenv("MLOG_FAKE_INTERPRETER_RECORD");
  if (record == nullptr) return 2;
  std::string line = "[" + std::string(argc > 1 ? argv[1] : "") + "]";
  if (argc > 2) {
    std::string rest;
    for (int i = 2; i < argc; ++i) rest += (i > 2 ? " " : "") + std::string(argv[i]);
    line += "[" + rest + "]";
  }
  std::ofstream(record, std::ios::app | std::ios::binary) << line << '\n';
  return 0;
}
