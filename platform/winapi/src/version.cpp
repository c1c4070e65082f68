// File versions: the ELF note "VoVersion" that the build writes into our executables and
// shared objects, read through the Windows version functions.
#include "internal.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>


namespace vo {
namespace {

constexpr uint32_t kBlockMagic = 0x49564F56;  // "VOVI"

// What GetFileVersionInfoA hands out; VerQueryValueA points into it.
struct VersionBlock {
  uint32_t magic;
  uint32_t size;
  VS_FIXEDFILEINFO fixed;
  DWORD translation;  // language 0x0409, code page 1200
  char fileVersion[32];
};

// The errno of a read that failed (not one that found the file too short) in this thread's
// version read: a file that could not be read is not a file without a version.
thread_local int t_readError = 0;

// The error of a file that could not be opened or read (not one without a version): the file
// calls' (ErrnoToError), where a failure they do not name is a read fault.
DWORD ReadError(int e, const std::string& path) {
  const DWORD code = ErrnoToError(e, path);
  return code == 31 /* ERROR_GEN_FAILURE */ ? 30 /* ERROR_READ_FAULT */ : code;
}

bool ReadAt(int fd, uint64_t off, void* buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = pread(fd, static_cast<char*>(buf) + got, n - got, static_cast<off_t>(off + got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) t_readError = errno;
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

// Walk the notes of one region for ours.  Bounds are checked against the region.
bool ScanNotes(const std::vector<unsigned char>& d, uint16_t parts[4]) {
  size_t off = 0;
  while (off + 12 <= d.size()) {
    uint32_t namesz, descsz, type;
    memcpy(&namesz, &d[off], 4);
    memcpy(&descsz, &d[off + 4], 4);
    memcpy(&type, &d[off + 8], 4);
    size_t nameOff = off + 12;
    size_t descOff = nameOff + ((static_cast<size_t>(namesz) + 3) & ~static_cast<size_t>(3));
    size_t next = descOff + ((static_cast<size_t>(descsz) + 3) & ~static_cast<size_t>(3));
    if (namesz > d.size() || descsz > d.size() || next > d.size() || descOff > d.size()) return false;
    if (namesz == 10 && memcmp(&d[nameOff], "VoVersion", 10) == 0 && descsz == 8) {
      memcpy(parts, &d[descOff], 8);
      return true;
    }
    off = next;
  }
  return false;
}

template <class Ehdr, class Shdr, class Phdr>
bool FindNote(int fd, uint64_t fileSize, uint16_t parts[4]) {
  Ehdr eh;
  if (!ReadAt(fd, 0, &eh, sizeof eh)) return false;
  auto scan = [&](uint64_t off, uint64_t size) {
    if (size == 0 || size > (1u << 20) || off > fileSize || size > fileSize - off) return false;
    std::vector<unsigned char> d(size);
    return ReadAt(fd, off, d.data(), d.size()) && ScanNotes(d, parts);
  };
  if (eh.e_shentsize == sizeof(Shdr) && eh.e_shnum > 0 && eh.e_shnum < 4096 && eh.e_shoff < fileSize) {
    for (uint16_t i = 0; i < eh.e_shnum; ++i) {
      Shdr sh;
      if (!ReadAt(fd, eh.e_shoff + static_cast<uint64_t>(i) * sizeof sh, &sh, sizeof sh)) break;
      if (sh.sh_type == SHT_NOTE && scan(sh.sh_offset, sh.sh_size)) return true;
    }
  }
  if (eh.e_phentsize == sizeof(Phdr) && eh.e_phnum > 0 && eh.e_phnum < 4096 && eh.e_phoff < fileSize) {
    for (uint16_t i = 0; i < eh.e_phnum; ++i) {
      Phdr ph;
      if (!ReadAt(fd, eh.e_phoff + static_cast<uint64_t>(i) * sizeof ph, &ph, sizeof ph)) break;
      if (ph.p_type == PT_NOTE && scan(ph.p_offset, ph.p_filesz)) return true;
    }
  }
  return false;
}

// The version parts of a file; false (with the Windows error set) when it has none.
bool ReadVersion(const char* file, uint16_t parts[4], bool* isDll) {
  if (!file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::string p = NativePath(file);
  int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(ReadError(errno, p));
    return false;
  }
  t_readError = 0;
  off_t size = lseek(fd, 0, SEEK_END);
  unsigned char ident[EI_NIDENT];
  bool ok = size > 0 && ReadAt(fd, 0, ident, sizeof ident) && memcmp(ident, ELFMAG, SELFMAG) == 0 &&
            ident[EI_DATA] == ELFDATA2LSB;
  if (ok) {
    if (ident[EI_CLASS] == ELFCLASS64)
      ok = FindNote<Elf64_Ehdr, Elf64_Shdr, Elf64_Phdr>(fd, static_cast<uint64_t>(size), parts);
    else if (ident[EI_CLASS] == ELFCLASS32)
      ok = FindNote<Elf32_Ehdr, Elf32_Shdr, Elf32_Phdr>(fd, static_cast<uint64_t>(size), parts);
    else
      ok = false;
  }
  close(fd);
  if (!ok) {
    // Only a file that was read and holds no version has none; a read that failed says so.
    SetLastError(t_readError ? ReadError(t_readError, p) : ERROR_RESOURCE_DATA_NOT_FOUND);
    return false;
  }
  std::string lower = ToLowerAscii(p);
  *isDll = lower.size() >= 4 && (lower.compare(lower.size() - 4, 4, ".dll") == 0 ||
                                 lower.find(".so") != std::string::npos);
  return true;
}

}  // namespace
}  // namespace vo

using namespace vo;

VO_EXTERN_C DWORD GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle) {
  if (handle) *handle = 0;
  uint16_t parts[4];
  bool dll;
  if (!ReadVersion(file, parts, &dll)) return 0;
  return sizeof(VersionBlock);
}

VO_EXTERN_C BOOL GetFileVersionInfoA(LPCSTR file, DWORD, DWORD len, LPVOID data) {
  uint16_t parts[4];
  bool dll;
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!ReadVersion(file, parts, &dll)) return FALSE;
  VersionBlock b{};
  b.magic = kBlockMagic;
  b.size = sizeof b;
  b.fixed.dwSignature = VS_FFI_SIGNATURE;
  b.fixed.dwStrucVersion = 0x00010000;
  b.fixed.dwFileVersionMS = (static_cast<DWORD>(parts[0]) << 16) | parts[1];
  b.fixed.dwFileVersionLS = (static_cast<DWORD>(parts[2]) << 16) | parts[3];
  b.fixed.dwProductVersionMS = b.fixed.dwFileVersionMS;
  b.fixed.dwProductVersionLS = b.fixed.dwFileVersionLS;
  b.fixed.dwFileFlagsMask = 0x3F;
  b.fixed.dwFileOS = 0x00040004;    // VOS_NT_WINDOWS32
  b.fixed.dwFileType = dll ? 2 : 1;  // VFT_DLL : VFT_APP
  b.translation = 0x04B00409;
  snprintf(b.fileVersion, sizeof b.fileVersion, "%u.%u.%u.%u", parts[0], parts[1], parts[2], parts[3]);
  if (len < sizeof b) {
    memcpy(data, &b, len);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  memcpy(data, &b, sizeof b);
  return TRUE;
}

VO_EXTERN_C BOOL VerQueryValueA(LPCVOID block, LPCSTR sub, LPVOID* out, UINT* len) {
  if (!block || !sub || !out) return FALSE;
  const auto* b = static_cast<const VersionBlock*>(block);
  if (b->magic != kBlockMagic || b->size != sizeof(VersionBlock)) return FALSE;
  std::string s = SlashPath(sub);
  if (s == "/" || s.empty()) {
    *out = const_cast<VS_FIXEDFILEINFO*>(&b->fixed);
    if (len) *len = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
  }
  if (IEquals(s, "/VarFileInfo/Translation")) {
    *out = const_cast<DWORD*>(&b->translation);
    if (len) *len = sizeof(DWORD);
    return TRUE;
  }
  if (IEquals(s, "/StringFileInfo/040904B0/FileVersion") || IEquals(s, "/StringFileInfo/040904B0/ProductVersion")) {
    *out = const_cast<char*>(b->fileVersion);
    if (len) *len = static_cast<UINT>(strlen(b->fileVersion) + 1);
    return TRUE;
  }
  return FALSE;
}
