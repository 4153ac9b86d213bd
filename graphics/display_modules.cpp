/*
 * Finds a module relative to the running executable, not the working directory, loads it and looks
 * up one symbol in it.
 */
#include "display_modules.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#ifndef MLOG_MODULE_DIR
#error "MLOG_MODULE_DIR: the module folder relative to the bin folder"
#endif

namespace graphics {

void* displayModuleSymbol(const char* file, const char* symbol, std::string& error) {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    error = "cannot find the program's own folder: " + ec.message();
    return nullptr;
  }
  // For /opt/m/bin/prog the parent path is /opt/m/bin, and the module folder is taken from there.
  const std::filesystem::path module = exe.parent_path() / MLOG_MODULE_DIR / file;
  // RTLD_NOW makes an unresolved function fail here, with a reason, and not at its first call.
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    error = ::dlerror();
    return nullptr;
  }
  void* address = ::dlsym(handle, symbol);
  if (address == nullptr) error = module.string() + ": no " + symbol;
  return address;  // the module stays loaded for the rest of the run
}

}  // namespace graphics
