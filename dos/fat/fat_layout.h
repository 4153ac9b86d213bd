#pragma once
// FAT's on-disk structures as named fields: the boot sector with its BIOS
// parameter block (and the FAT32 extension), the FAT32 FSInfo sector, the
// 32-byte directory entry and the long-name entry. Names and offsets are
// those of Microsoft's "FAT: General Overview of On-Disk Format" (also in
// dosfstools' fsck.fat.h and the kernel's msdos_fs.h). Every field is
// little-endian and read or written at a byte pointer, so neither alignment
// nor the host's byte order matters.
#include <cstddef>
#include <cstdint>

namespace dos::fat {

// A field of `width` bytes (1, 2 or 4) at `offset` from its structure's start.
struct Field {
  std::size_t offset;
  std::size_t width;
};

inline std::uint32_t get(const std::uint8_t* structure, Field field) {
  std::uint32_t value = 0;
  for (std::size_t i = field.width; i-- > 0;) value = (value << 8) | structure[field.offset + i];
  return value;
}

inline void put(std::uint8_t* structure, Field field, std::uint32_t value) {
  for (std::size_t i = 0; i < field.width; ++i, value >>= 8)
    structure[field.offset + i] = static_cast<std::uint8_t>(value & 0xFF);
}

// Boot sector and BIOS parameter block (all FAT types).
inline constexpr Field BS_jmpBoot{0, 1};  // its first byte: EBh or E9h, a jump
inline constexpr Field BPB_BytsPerSec{11, 2};
inline constexpr Field BPB_SecPerClus{13, 1};
inline constexpr Field BPB_RsvdSecCnt{14, 2};
inline constexpr Field BPB_NumFATs{16, 1};
inline constexpr Field BPB_RootEntCnt{17, 2};
inline constexpr Field BPB_TotSec16{19, 2};
inline constexpr Field BPB_Media{21, 1};
inline constexpr Field BPB_FATSz16{22, 2};
inline constexpr Field BPB_TotSec32{32, 4};
// The FAT32 extension.
inline constexpr Field BPB_FATSz32{36, 4};
inline constexpr Field BPB_ExtFlags{40, 2};  // bit 7: one active FAT (bits 0-3), no mirroring
inline constexpr Field BPB_FSVer{42, 2};
inline constexpr Field BPB_RootClus{44, 4};
inline constexpr Field BPB_FSInfo{48, 2};

// FSInfo sector (FAT32).
inline constexpr Field FSI_LeadSig{0, 4};
inline constexpr Field FSI_StrucSig{484, 4};
inline constexpr Field FSI_Free_Count{488, 4};
inline constexpr Field FSI_Nxt_Free{492, 4};
inline constexpr std::uint32_t fsInfoLeadSignature = 0x41615252;
inline constexpr std::uint32_t fsInfoStructSignature = 0x61417272;

// Directory entry.
inline constexpr Field DIR_Name{0, 1};  // the first of its 11 bytes: 8 of name, 3 of extension
inline constexpr std::size_t DIR_Name_Length = 11;
inline constexpr std::size_t DIR_Name_ExtOffset = 8;
inline constexpr Field DIR_Attr{11, 1};
inline constexpr Field DIR_NTRes{12, 1};
inline constexpr Field DIR_CrtTimeTenth{13, 1};
inline constexpr Field DIR_CrtTime{14, 2};
inline constexpr Field DIR_CrtDate{16, 2};
inline constexpr Field DIR_LstAccDate{18, 2};
inline constexpr Field DIR_FstClusHI{20, 2};
inline constexpr Field DIR_WrtTime{22, 2};
inline constexpr Field DIR_WrtDate{24, 2};
inline constexpr Field DIR_FstClusLO{26, 2};
inline constexpr Field DIR_FileSize{28, 4};

// Long-name entry: a part of a long name, stored before its short entry.
inline constexpr Field LDIR_Ord{0, 1};
inline constexpr Field LDIR_Attr{11, 1};  // attribute::longName in the low bits
inline constexpr Field LDIR_Type{12, 1};
inline constexpr Field LDIR_Chksum{13, 1};
inline constexpr Field LDIR_FstClusLO{26, 2};

// The 16- and 32-bit entries of FAT16 and FAT32 tables, and FAT12's pairs
// of 12-bit entries, share the fields' byte order.
inline std::uint32_t le16(const std::uint8_t* b) { return get(b, Field{0, 2}); }
inline std::uint32_t le32(const std::uint8_t* b) { return get(b, Field{0, 4}); }
inline void put16(std::uint8_t* b, std::uint32_t value) { put(b, Field{0, 2}, value); }
inline void put32(std::uint8_t* b, std::uint32_t value) { put(b, Field{0, 4}, value); }

}  // namespace dos::fat
