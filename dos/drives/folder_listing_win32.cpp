#include "folder_listing_win32.h"

#include "dos_names.h"
#include "temporary_files.h"
#include "wide_text.h"

namespace dos {

std::wstring dosVisibleName(const WIN32_FIND_DATAW& found) {
  if (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) return {};
  std::string name = utf8FromWide(found.cFileName);
  // Ours, made visible just before it is moved over its target.
  if (temporaryNameOwner(name) != 0) return {};
  if (dosNameOf(name)) return found.cFileName;
  if (found.cAlternateFileName[0] != L'\0' && dosNameOf(utf8FromWide(found.cAlternateFileName)))
    return found.cAlternateFileName;
  return {};
}

}  // namespace dos
