/*
 * Asks stat, which follows links, whether a path is a regular file or block device.
 */
#include "medium_path.h"

#include <sys/stat.h>

namespace dos {

bool holdsMedium(const std::filesystem::path& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
}

}  // namespace dos
