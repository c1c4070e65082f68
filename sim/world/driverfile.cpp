// The adapter's driver file in the system directory.  It is an ELF file with nothing in it
// but the version note that GetFileVersionInfoA reads, so that the About window finds the
// driver's version and date as it would on a real system.
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driverfile.h"
#include "windows.h"
#include "winapi_ext.h"
#include "world.h"

namespace {

// "1.2.3.4" → four 16-bit parts; missing or unreadable parts are 0.
void ParseVersion(const std::string& text, uint16_t parts[4]) {
  unsigned v[4] = {0, 0, 0, 0};
  sscanf(text.c_str(), "%u.%u.%u.%u", &v[0], &v[1], &v[2], &v[3]);
  for (int i = 0; i < 4; ++i) parts[i] = static_cast<uint16_t>(v[i] > 0xFFFF ? 0xFFFF : v[i]);
}

std::vector<unsigned char> DriverImage(const uint16_t parts[4]) {
  // Note: name size, descriptor size, type, "VoVersion\0" padded to 12, four parts.
  std::vector<unsigned char> note(12 + 12 + 8, 0);
  const uint32_t head[3] = {10, 8, 0x5356};
  memcpy(note.data(), head, sizeof head);
  memcpy(note.data() + 12, "VoVersion", 10);
  memcpy(note.data() + 24, parts, 8);

  Elf64_Ehdr eh{};
  memcpy(eh.e_ident, ELFMAG, SELFMAG);
  eh.e_ident[EI_CLASS] = ELFCLASS64;
  eh.e_ident[EI_DATA] = ELFDATA2LSB;
  eh.e_ident[EI_VERSION] = EV_CURRENT;
  eh.e_type = ET_REL;
  eh.e_machine = EM_X86_64;
  eh.e_version = EV_CURRENT;
  eh.e_ehsize = sizeof(Elf64_Ehdr);
  eh.e_phoff = sizeof(Elf64_Ehdr);
  eh.e_phentsize = sizeof(Elf64_Phdr);
  eh.e_phnum = 1;
  Elf64_Phdr ph{};
  ph.p_type = PT_NOTE;
  ph.p_offset = sizeof(Elf64_Ehdr) + sizeof(Elf64_Phdr);
  ph.p_filesz = ph.p_memsz = note.size();
  ph.p_align = 4;

  std::vector<unsigned char> image(sizeof eh + sizeof ph);
  memcpy(image.data(), &eh, sizeof eh);
  memcpy(image.data() + sizeof eh, &ph, sizeof ph);
  image.insert(image.end(), note.begin(), note.end());
  return image;
}

}  // namespace

std::string VosimDriverFilePath(const std::string& fileName) {
  if (fileName.empty() || fileName.find('/') != std::string::npos || fileName.find('\\') != std::string::npos ||
      fileName == "." || fileName == "..")
    return std::string();
  char sys[MAX_PATH];
  DWORD n = GetSystemDirectoryA(sys, sizeof sys);
  if (n == 0 || n >= sizeof sys) return std::string();
  return std::string(sys) + "/drivers/" + fileName;
}

void VosimEnsureDriverFile(const std::string& fileName, const std::string& version) {
  if (fileName.empty() || fileName.find('/') != std::string::npos || fileName.find('\\') != std::string::npos ||
      fileName == "." || fileName == "..")
    return;
  std::string state;
  if (!VoStateDir(&state)) return;  // nothing is written into a folder that is not the user's own
  char sys[MAX_PATH];
  DWORD n = GetSystemDirectoryA(sys, sizeof sys);
  if (n == 0 || n >= sizeof sys) return;
  std::string dir = std::string(sys) + "/drivers";
  vosim::World& w = vosim::World::Get();
  // The folders below the state folder are the user's own too: never a link to elsewhere.
  char why[4352];
  if (!VoFile_PrivateDir(sys, FALSE, why, sizeof why) || !VoFile_PrivateDir(dir.c_str(), TRUE, why, sizeof why)) {
    w.SetError(std::string("the simulated driver file is not written: ") + why);
    w.TellUser(std::string("The simulated driver file cannot be kept: ") + why + ".");
    return;
  }
  std::string path = dir + "/" + fileName;
  // Read, set aside and written under the state folder's lock, as every stored file is.
  vosim::StateDirLock lock(state);
  // An existing file keeps its date.  Anything but the user's own file at the name (a link, a
  // folder, a FIFO) is kept whole for the user, never read or written through, and so is a
  // damaged file (its version cannot be read); the file is made anew.
  std::string text;
  const int r = w.ReadStored(path, 1u << 20, text, "simulated driver file " + path, "it is made anew");
  if (r == VOSTORE_FAILED) return;  // left as it is (told): read again at the next start
  if (r == VOSTORE_READ) {
    DWORD handle = 0;
    if (GetFileVersionInfoSizeA(path.c_str(), &handle) != 0) return;
    // Only a file that was read and holds no version is damaged; one whose reading failed
    // now (too many open files, an I/O error) is left as it is and read again next time.
    if (const DWORD e = GetLastError(); e != ERROR_RESOURCE_DATA_NOT_FOUND) {
      w.SetError(vosim::Fmt("the simulated driver file %s cannot be read now (error %lu): left as it is", path.c_str(),
                     (unsigned long)e));
      return;
    }
    char bad[4352];
    if (!VoStore_SetAside(path.c_str(), bad, sizeof bad)) return;
    w.TellUser("The simulated driver file " + path +
               " was damaged: its version could not be read. It was made anew, and the damaged file was kept as " +
               bad + ".");
  }

  uint16_t parts[4];
  ParseVersion(version, parts);
  const std::vector<unsigned char> image = DriverImage(parts);
  if (!VoFile_WriteAtomic(path.c_str(), image.data(), image.size(), 0600, VOFILE_FORCE_MODE | VOFILE_NOT_DURABLE))
    w.SetError("the simulated driver file " + path + " cannot be written: " + strerror(errno));
}
