// A child for the Windows folder-volume tests, which end it from outside:
//   replace FOLDER NAME BYTES   replaces NAME in FOLDER through a FolderVolume
//                               with content of BYTES bytes, generation after
//                               generation, until it is killed; each content
//                               is one generation's letter throughout; a
//                               minute at most.
//   stage-and-end FOLDER NAME   stages NAME, writes it, then makes the call
//                               that a console control event makes before
//                               the process goes, and exits.
//   image-copy-and-end IMAGE    makes the changed copy beside a FAT image,
//                               then makes that call and exits.
//   wait                        sleeps until it is killed, a minute at most.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fat_medium.h"
#include "folder_volume.h"
#include "image_replacement.h"
#include "temporary_files.h"

namespace {

int replaceForever(const std::filesystem::path& folder, const std::string& name, std::size_t bytes) {
  dos::FolderVolume volume(folder, dos::FolderVolume::Links::stayInside);
  const ULONGLONG end = ::GetTickCount64() + 60'000;
  for (unsigned generation = 0; ::GetTickCount64() < end; ++generation) {
    std::vector<char> content(bytes, static_cast<char>('A' + generation % 26));
    auto writer = volume.openForWriting({});
    std::vector<std::unique_ptr<dos::StagedFile>> files;
    files.push_back(writer->stage(name, 0666, true));
    for (std::size_t at = 0; at < bytes; at += 4096)
      files.back()->write(content.data() + at, std::min<std::size_t>(4096, bytes - at));
    files.back()->finish(nullptr);
    if (writer->commit(files).dosError != 0) return 2;
  }
  return 0;
}

int stageAndEnd(const std::filesystem::path& folder, const std::string& name) {
  dos::FolderVolume volume(folder, dos::FolderVolume::Links::stayInside);
  auto writer = volume.openForWriting({});
  auto file = writer->stage(name, 0666, true);
  file->write("staged", 6);
  dos::removeTemporaryFilesNow();
  // No other temporary file is begun once the process is ending.
  try {
    writer->stage(name, 0666, true);
    return 3;
  } catch (const dos::DosError&) {
  }
  std::_Exit(0);  // as the process goes: nothing is unwound
}

int imageCopyAndEnd(const std::filesystem::path& image) {
  dos::fat::Medium medium(image, true);
  auto copy = dos::fat::ImageReplacement::beside(medium, {{0, medium.size()}});
  if (!copy) return 4;
  dos::removeTemporaryFilesNow();
  std::_Exit(0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == L"replace")
    return replaceForever(args[1], std::filesystem::path(args[2]).string(), std::wcstoul(args[3].c_str(), nullptr, 10));
  if (args.size() == 3 && args[0] == L"stage-and-end") return stageAndEnd(args[1], std::filesystem::path(args[2]).string());
  if (args.size() == 2 && args[0] == L"image-copy-and-end") return imageCopyAndEnd(args[1]);
  if (args.size() == 1 && args[0] == L"wait") {
    ::Sleep(60'000);
    return 0;
  }
  return 1;
}
