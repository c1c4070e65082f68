// Files, redirection, services, hexadecimal and MAC address text, cutting UTF-8 text, random
// values, the WPS PIN and popup placement.
#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "VoCommon.h"
#include "winapi_ext.h"

namespace {

// Wraps Win32 file, version, service and window calls and draws random values for the two
// programs. The only state is the redirection switch's entry point, looked up once at load; every
// other function works only on its arguments. FillRandom feeds RandomBytes, RandomText and the WPS
// PIN, and the hexadecimal helpers share HexDigitValue. Failures come back as 0, an empty text or
// negative codes, not as exceptions.
typedef BOOLEAN (*PFN_Wow64EnableWow64FsRedirection)(BOOLEAN);

PFN_Wow64EnableWow64FsRedirection LookUpRedirection() {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (!kernel) return nullptr;
  return reinterpret_cast<PFN_Wow64EnableWow64FsRedirection>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "Wow64EnableWow64FsRedirection")));
}

// Looked up once when the program is loaded, before any form exists.
const PFN_Wow64EnableWow64FsRedirection g_pfnRedirection = LookUpRedirection();

// Fills the buffer from the system's random source.
void FillRandom(void* dest, size_t n) {
  // getrandom may return fewer bytes than asked, so the pointer and the count move on by what came
  // back until nothing is left; an interrupted call is simply repeated.
  auto* p = static_cast<unsigned char*>(dest);
  while (n > 0) {
    ssize_t got = getrandom(p, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      // The kernel's source is always present on the systems we run on; a failure here
      // must not hand out predictable values.
      abort();
    }
    p += got;
    n -= static_cast<size_t>(got);
  }
}

}  // namespace

// FindFirstFileA also accepts wildcards, so a pattern counts as existing when any file matches it;
// the search handle is closed at once because only its success matters.
int FileExist(const std::string& path) {
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(path.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return 0;
  FindClose(h);
  return 1;
}

int FileExist(const WCHAR* path) {
  if (!path) return 0;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(path, &data);
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return 0;
  FindClose(h);
  return 1;
}

// The UTF-16 text goes to the wide overload, so an empty text is looked up as an empty path rather
// than treated like null.
int FileExist(const std::u16string& path) { return FileExist(path.c_str()); }

std::string GetFileVersionText(const std::string& path) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  if (size == 0) return "";
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoA(path.c_str(), handle, size, block.data())) return "";
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&info), &length) || !info ||
      length < sizeof(VS_FIXEDFILEINFO))
    return "";
  char text[64];
  snprintf(text, sizeof(text), "%d.%d.%d.%d", static_cast<int>(info->dwFileVersionMS >> 16),
           static_cast<int>(info->dwFileVersionMS & 0xFFFF), static_cast<int>(info->dwFileVersionLS >> 16),
           static_cast<int>(info->dwFileVersionLS & 0xFFFF));
  return text;
}

std::string GetFileDateText(const std::string& path) {
  // With FILE_SHARE_READ only, a file that another handle holds open for writing cannot be opened
  // here, and the result is "".
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return "";
  // The handle is closed on every path after a successful open, and text stays empty when any of
  // the three conversions fails.
  FILETIME written{}, local{};
  SYSTEMTIME st{};
  std::string text;
  if (GetFileTime(h, nullptr, nullptr, &written) && FileTimeToLocalFileTime(&written, &local) &&
      FileTimeToSystemTime(&local, &st)) {
    char b[32];
    snprintf(b, sizeof(b), "%04u-%02u-%02u", static_cast<unsigned>(st.wYear), static_cast<unsigned>(st.wMonth),
             static_cast<unsigned>(st.wDay));
    text = b;
  }
  CloseHandle(h);
  return text;
}

// Both calls return 0 where the system has no such export, the same value as a failed switch.
int EnableFsRedirection() { return g_pfnRedirection ? g_pfnRedirection(TRUE) : 0; }
int DisableFsRedirection() { return g_pfnRedirection ? g_pfnRedirection(FALSE) : 0; }

int32_t GetServiceStatus(const std::string& serviceName) {
  const char* tag = VoDebug_ProgramTag();
  // Each failure returns its own code (-35, -36, -37) and closes the handles opened so far, the
  // service before the manager.
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, 4);
  if (!manager) {
    DebugPrint(1, "%s[VoMSSrv] VOWL_ERROR_WIFIDIRECT_SVC_OPEN_SCMGR; GetLastError() return %d\n", tag,
               static_cast<int>(GetLastError()));
    return -35;
  }
  SC_HANDLE service = OpenServiceA(manager, serviceName.c_str(), SERVICE_QUERY_STATUS);
  if (!service) {
    DebugPrint(1, "%s[VoMSSrv] GetServiceStatus: VOWL_ERROR_WIFIDIRECT_SVC_OPEN_SVC", tag);
    CloseServiceHandle(manager);
    return -36;
  }
  SERVICE_STATUS status;
  memset(&status, 0, sizeof(status));
  int32_t result;
  if (QueryServiceStatus(service, &status)) {
    result = static_cast<int32_t>(status.dwCurrentState);
  } else {
    DebugPrint(1, "%s[VoMSSrv] GetServiceStatus: VO_SVC_ERR_QUERY_SVC_STATUS", tag);
    result = -37;
  }
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
  return result;
}

int IsHexString(const std::string& text) {
  for (char c : text) {
    if (HexDigitValue(c) == 255) return 0;
  }
  return 1;
}

// Upper and lower case map to the same value; 255 is outside 0-15, so IsHexString can use it as
// the marker for a non-digit.
BYTE HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<BYTE>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<BYTE>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<BYTE>(c - 'a' + 10);
  return 255;
}

// Once the terminator is read, ended stays set, so the pointer is never advanced past it. For
// "1A2" with n 2, the bytes are 0x1A and 0x20, because the missing fourth character counts as 0.
void HexStringToBytes(const char* source, BYTE* dest, int n) {
  if (!dest || n <= 0) return;
  bool ended = source == nullptr;
  auto next = [&]() -> unsigned {
    if (ended) return 0;
    char c = *source;
    if (c == 0) {
      ended = true;
      return 0;
    }
    ++source;
    return HexDigitValue(c);
  };
  for (int i = 0; i < n; ++i) {
    unsigned high = next();
    unsigned low = next();
    dest[i] = static_cast<BYTE>((16 * high + low) & 0xFF);
  }
}

// mac must point at six readable bytes. 17 characters plus the terminator fit in the 24-byte
// buffer.
std::string FormatMacDashes(const BYTE* mac) {
  char text[24];
  snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

// text[n] is the first byte that would be dropped. For "a" followed by the two bytes C3 A9 and
// maxBytes 2, text[2] is A9, a continuation byte, so n backs off to 1 and only "a" is kept.
std::string CutAtCharBoundary(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t n = maxBytes;
  // Back off over continuation bytes to the lead byte of the character that would be cut.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

// The result is 1 even when nothing is written because dest is null or n is 0 or less.
int RandomBytes(BYTE* dest, int n) {
  if (dest && n > 0) FillRandom(dest, static_cast<size_t>(n));
  return 1;
}

int RandomText(char* dest, int n, const char* alphabetFormat, ...) {
  char alphabet[512];
  memset(alphabet, 0, sizeof(alphabet));
  va_list args;
  va_start(args, alphabetFormat);
  size_t len = VoFormatV(alphabet, sizeof(alphabet), alphabetFormat, args);
  va_end(args);
  // With no place to write, the result only tells whether the alphabet formatted to a text that is
  // not empty.
  if (!dest || n <= 0) return len > 0 ? 1 : 0;
  if (len == 0) {
    memset(dest, 0, static_cast<size_t>(n));
    return 0;
  }
  // Uniform choice: draws that would favour the first characters are redrawn.
  const uint32_t limit = UINT32_MAX - (UINT32_MAX % static_cast<uint32_t>(len));
  // limit is the largest multiple of len that fits in 32 bits. With len 10 it is 4294967290, so
  // the six highest draws are redrawn and each character gets an equal share.
  for (int i = 0; i < n; ++i) {
    uint32_t r;
    do FillRandom(&r, sizeof(r));
    while (r >= limit);
    dest[i] = alphabet[r % len];
  }
  return 1;
}

// Example: for 1234567, the digits from 7 up weigh 3, 1, 3, 1, 3, 1, 3 and give 21+6+15+4+9+2+3 =
// 60. (10 - 0) % 10 is 0, so the PIN is 12345670.
UINT WpsPinChecksum(UINT value) {
  UINT accum = 0;
  // Digits from the least significant: weights 3, 1, 3, 1, 3, 1, 3 from the most
  // significant of seven digits are 3 for the last digit, then alternating.
  for (int i = 0; i < 7; ++i) {
    UINT digit = value % 10;
    accum += (i % 2 == 0) ? 3 * digit : digit;
    value /= 10;
  }
  return (10 - accum % 10) % 10;
}

int GenerateDefaultPin(UINT* pin) {
  // Seven digits without bias: 24-bit draws at or above the largest multiple of 10^7 are
  // drawn again.
  constexpr UINT kLimit = (1u << 24) - (1u << 24) % 10000000u;
  // 2^24 is 16777216, and the limit works out to 10,000,000: draws from 10^7 up (about 40%) are
  // redrawn. The modulo that follows therefore changes no accepted value.
  UINT v;
  do {
    BYTE b[3];
    RandomBytes(b, 3);
    v = static_cast<UINT>(b[0]) * 65536u + static_cast<UINT>(b[1]) * 256u + b[2];
  } while (v >= kLimit);
  v %= 10000000u;
  if (pin) *pin = 10 * v + WpsPinChecksum(v);
  return 1;
}

// Example: desktop 1024 x 768, anchor {900,100,1100,130}, popup 200 x 150. The anchor passes the
// right edge, so left becomes 700. top stays 100 because 100+150 fits and the anchor's top is not
// negative.
void PlacePopupWindowIn(const RECT& desktop, const RECT& anchor, RECT& popup) {
  DebugPrint(3, "%s rcDesktop = %d, rcDesktop = %d\n", VoDebug_ProgramTag(), static_cast<int>(desktop.bottom),
             static_cast<int>(desktop.right));
  const LONG w = popup.right - popup.left;
  const LONG h = popup.bottom - popup.top;
  LONG left, top;
  if (anchor.right > desktop.right) {
    left = anchor.left - w;
  } else if (anchor.left < 0) {
    left = anchor.left + w;
  } else {
    // In the usual case the popup sits under the anchor, or above it when its bottom would pass
    // the desktop's.
    left = anchor.left;
    top = (anchor.bottom + h > desktop.bottom) ? anchor.top - h : anchor.bottom;
    popup.left = left;
    popup.top = top;
    return;
  }
  if (anchor.top + h > desktop.bottom) top = anchor.top - h;
  else if (anchor.top < 0 && !(anchor.bottom + h > desktop.bottom)) top = anchor.bottom;
  else top = anchor.top;
  popup.left = left;
  popup.top = top;
}

void PlacePopupWindow(const RECT& anchor, RECT& popup) {
  // The desktop here is the primary screen's size from the origin, so other monitors are not taken
  // into account.
  RECT desktop{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  PlacePopupWindowIn(desktop, anchor, popup);
}

bool VoRefuseWithoutInstanceLock(HANDLE mutex, const char* tag, const char* program) {
  if (mutex) return false;
  // Without the lock a second copy could drive the same adapter unnoticed: no start.
  const DWORD error = GetLastError();
  // The box names the folder and says why it was refused, as the winapi layer found it.
  std::string why = VoRuntime_Refusal();
  if (why.empty()) why = "the folder " + std::string(VoRuntime_Dir()) + " cannot be used";
  DebugPrint(1, "%s WinMain: the single-instance lock cannot be taken (error %lu: %s); the program ends\n", tag,
             static_cast<unsigned long>(error), why.c_str());
  const std::string text = std::string(program) + " cannot start: its runtime folder cannot be used (" + why +
                           "), so it cannot make sure that only one copy of it runs.";
  MessageBoxA(nullptr, text.c_str(), program, MB_OK | MB_ICONSTOP);
  return true;
}

const char* const VO_AP_MAIN_TITLE = "Corvane SoftAP Utility";

int VoReportHandOver(const char* program, HWND woken, const char* holder) {
  DWORD pid = 0;
  if (woken) GetWindowThreadProcessId(woken, &pid);
  // A window whose process id cannot be read is treated as if no copy were woken.
  if (woken && pid) {
    fprintf(stderr,
            "%s is already running in this desktop session (process %lu): it is asked to bring its window up, "
            "and this start ends.\n",
            program, static_cast<unsigned long>(pid));
    return 0;
  }
  if (holder) {
    fprintf(stderr,
            "%s does not start: %s is running in this desktop session and holds the adapter; only one of the two "
            "programs can use it at a time.  Quit %s first.\n",
            program, holder, holder);
  } else {
    fprintf(stderr,
            "%s does not start: Stelvon or Brimmar is already running in this desktop session (its lock is in "
            "%s), and no window of it could be brought up.\n",
            program, VoRuntime_Dir());
  }
  return 1;
}

// The posts do not wait, so the same window can be found again on a later pass until it has
// closed. The loop stops at the first search that finds nothing, after at most 15 posts and about
// 3.75 seconds.
void CloseWindowsTitled(const std::string& title) {
  for (int i = 0; i < 15; ++i) {
    HWND h = FindWindowA(nullptr, title.c_str());
    if (!h) break;
    PostMessageA(h, WM_CLOSE, 0, 0);
    Sleep(250);
  }
}
