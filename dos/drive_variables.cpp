/*
 * Builds the variable's name from the letter as given; unset and set but empty both yield an empty
 * path.
 */
#include "drive_variables.h"

#include <cstdlib>
#include <string>

namespace dos {

std::filesystem::path diskettePathFromEnvironment(char letter) {
  const std::string name = std::string("MLOG_DRIVE_") + letter;
  const char* value = std::getenv(name.c_str());
  return value ? std::filesystem::path(value) : std::filesystem::path();
}

}  // namespace dos
