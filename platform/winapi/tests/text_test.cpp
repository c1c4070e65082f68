// Text conversion, paths and file search, the locale's country, the debug channel and file
// versions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "winapi_ext.h"
#include "windows.h"

namespace {

// Test binaries such as VoTestLib.dll and libwinapi.so are looked up in VO_BIN_DIR, or in the
// current directory when that variable is unset.
std::string BinDir() {
  const char* d = getenv("VO_BIN_DIR");
  return d ? d : ".";
}

TEST(Text, ConversionsRoundTripAndCutWholeCharacters) {
  const char* s = "Wi-Fi é 無線 \xF0\x9F\x93\xB6";  // with a character outside the BMP
  // With a null buffer and size 0 the call returns the wide length including the terminator:
  // 5+1+1+1+2+1 units, then 2 for the surrogate pair and 1 for the NUL, so n is 14, w[13] is 0 and
  // w[11] is the high surrogate.
  int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
  std::vector<WCHAR> w(static_cast<size_t>(n));
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, s, -1, w.data(), n), n);
  EXPECT_EQ(w[static_cast<size_t>(n) - 1], 0);
  EXPECT_EQ(w[static_cast<size_t>(n) - 3], 0xD83D);  // the surrogate pair
  char back[64] = {0};
  // Back in bytes the text is 20 bytes plus the NUL, so the call returns 21, the same count that
  // CP_UTF8 reports below.
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, w.data(), -1, back, sizeof back, nullptr, nullptr),
            static_cast<int>(strlen(s) + 1));
  EXPECT_STREQ(back, s);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, w.data(), -1, nullptr, 0, nullptr, nullptr), static_cast<int>(strlen(s) + 1));

  // too small: whole characters only, and the call reports the shortage
  char small[13];
  memset(small, 0, sizeof small);
  // Only 11 bytes are offered: "Wi-Fi é " takes 9, and the next 3-byte character would need 12, so
  // the call stops on a character boundary, returns 0 and still leaves the 9 bytes in the buffer.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, w.data(), -1, small, 11, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_STREQ(small, "Wi-Fi é ");  // 9 bytes; the 3 bytes of the next character do not fit

  // invalid UTF-8: replaced, or refused on request
  const char bad[] = "a\xC3(b";
  WCHAR wb[8];
  // The lead byte 0xC3 is followed by '(' and not a continuation byte, so it becomes a single
  // U+FFFD and the output is a, U+FFFD, (, b and NUL, 5 units in all.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, bad, -1, wb, 8), 5);
  EXPECT_EQ(wb[1], 0xFFFD);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad, -1, wb, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, wb, 8), 0);
  // a lone surrogate becomes U+FFFD
  const WCHAR lone[] = {0xD800, u'x', 0};
  char lb[8];
  BOOL used = FALSE;
  // The lone surrogate is written as the 3-byte replacement, then x and the NUL, which gives 5,
  // and the used flag reports the substitution.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, lone, -1, lb, 8, nullptr, &used), 5);
  EXPECT_TRUE(used);
  EXPECT_STREQ(lb, "\xEF\xBF\xBDx");
}

TEST(Text, StringFunctions) {
  char buf[8];
  // The count includes the terminator, so 5 leaves room for 4 characters.
  EXPECT_STREQ(lstrcpynA(buf, "abcdefghij", 5), "abcd");
  // Count 4 leaves room for 3 bytes, but é takes 2 bytes after "ab", so the copy stops at "ab"
  // rather than split it.
  EXPECT_STREQ(lstrcpynA(buf, "abé", 4), "ab");  // never half of a character
  EXPECT_STREQ(lstrcpynA(buf, "xy", 8), "xy");
  EXPECT_EQ(lstrcpynA(nullptr, "x", 3), nullptr);
  WCHAR wbuf[4];
  EXPECT_EQ(std::u16string(lstrcpynW(wbuf, u"abcdef", 4)), u"abc");
  EXPECT_EQ(lstrcmpiA("TFormMain", "tformmain"), 0);
  EXPECT_LT(lstrcmpA("a", "b"), 0);
  EXPECT_EQ(lstrlenA(nullptr), 0);
  EXPECT_EQ(lstrlenW(u"abc"), 3);
  char cat[16] = "ab";
  EXPECT_STREQ(lstrcatA(cat, "cd"), "abcd");
  // Both slash kinds count as separators: the last one, a backslash, sits at index 10, so the file
  // name starts at 11; with no separator the result is 0.
  EXPECT_EQ(VoPath_AfterLastSeparator("C:\\dir/sub\\Stelvon.exe"), 11u);
  EXPECT_EQ(VoPath_AfterLastSeparator("plain"), 0u);
}

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX of tmpl in place, and dir keeps its own copy of the resulting
    // path.
    char tmpl[] = "/tmp/vo-files-XXXXXX";
    dir = mkdtemp(tmpl);
    mkdir((dir + "/Languages").c_str(), 0700);
    std::ofstream(dir + "/Languages/Lang_USA.ini") << "[x]\n";
    std::ofstream(dir + "/Languages/Lang_DEU.ini") << "[x]\n";
    // The 5 bytes written here are the size that the tests below expect.
    std::ofstream(dir + "/VoSkin.ini") << "12345";
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
  std::string dir;
};

TEST_F(Files, FindFirstFileWithWindowsPathsCaseAndWildcards) {
  WIN32_FIND_DATAA fd;
  // Backslash separators and a different case in each part still find the file, and cFileName
  // reports the name as it is spelled on disk.
  HANDLE h = FindFirstFileA((dir + "\\LANGUAGES\\lang_usa.INI").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(fd.cFileName, "Lang_USA.ini");
  EXPECT_FALSE(FindNextFileA(h, &fd));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(h));

  // The expectation below relies on the matches coming back in this order.
  h = FindFirstFileA((dir + "\\Languages\\lang_*.ini").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  std::vector<std::string> names{fd.cFileName};
  while (FindNextFileA(h, &fd)) names.push_back(fd.cFileName);
  FindClose(h);
  EXPECT_EQ(names, (std::vector<std::string>{"Lang_DEU.ini", "Lang_USA.ini"}));

  h = FindFirstFileA((dir + "/voskin.ini").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(fd.nFileSizeLow, 5u);
  // A plain file reports exactly FILE_ATTRIBUTE_NORMAL and no other bits.
  EXPECT_EQ(fd.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  FindClose(h);

  h = FindFirstFileA((dir + "/Languages").c_str(), &fd);  // a folder is found too
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);

  EXPECT_EQ(FindFirstFileA((dir + "/Languages/Lang_FRA.ini").c_str(), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A missing directory part of the path gives ERROR_PATH_NOT_FOUND, while a missing last part
  // gives ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(FindFirstFileA((dir + "/nowhere/*.ini").c_str(), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(FindFirstFileA((dir + "/\x01\xFF\"*?<>|").c_str(), &fd), INVALID_HANDLE_VALUE);

  // Widening byte by byte is enough here because the path made by mkdtemp is ASCII.
  std::u16string wpath(dir.begin(), dir.end());
  wpath += u"\\Languages\\Lang_USA.ini";
  WIN32_FIND_DATAW wfd;
  h = FindFirstFileW(wpath.c_str(), &wfd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(wfd.cFileName), u"Lang_USA.ini");
  FindClose(h);
}

TEST_F(Files, AttributesHandlesAndTimes) {
  // The lookup ignores case, and a directory carries no bit other than FILE_ATTRIBUTE_DIRECTORY.
  EXPECT_EQ(GetFileAttributesA((dir + "\\languages").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(GetFileAttributesA((dir + "/missing").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  HANDLE f = CreateFileA((dir + "\\VOSKIN.INI").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(f, nullptr), 5u);
  char buf[8] = {0};
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(f, buf, sizeof buf, &got, nullptr));
  EXPECT_EQ(got, 5u);
  FILETIME wt;
  ASSERT_TRUE(GetFileTime(f, nullptr, nullptr, &wt));
  SYSTEMTIME st;
  ASSERT_TRUE(FileTimeToSystemTime(&wt, &st));
  SYSTEMTIME now;
  GetSystemTime(&now);
  // The file was written in SetUp moments earlier, so its write time falls in the current year.
  EXPECT_EQ(st.wYear, now.wYear);
  CloseHandle(f);
  char sys[MAX_PATH];
  DWORD n = GetSystemDirectoryA(sys, sizeof sys);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(GetFileAttributesA(sys), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  // With a 2-byte buffer the call returns the size it needs instead of a copied length.
  EXPECT_GT(GetSystemDirectoryA(sys, 2), 2u);  // too small: the size needed
}

TEST(Locale, CountryFromTheSystemLocale) {
  struct {
    const char *lcAll, *lcMessages, *lang, *want;
  } cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", "USA"},   {nullptr, nullptr, "de_DE.UTF-8", "DEU"},
      {"ja_JP.UTF-8", nullptr, "de_DE", "JPN"},   {nullptr, "fr_FR@euro", "de_DE", "FRA"},
      {nullptr, nullptr, "C", "USA"},             {nullptr, nullptr, "POSIX", "USA"},
      {nullptr, nullptr, nullptr, "USA"},         {nullptr, nullptr, "zh_TW.Big5", "TWN"},
      {nullptr, nullptr, "xx_QQ.UTF-8", "USA"},   {"", nullptr, "ko_KR", "KOR"},
  };
  // The cases show the order of precedence: LC_ALL wins over LC_MESSAGES, which wins over LANG,
  // and an empty LC_ALL counts as unset. Codeset and @modifier are ignored, and C, POSIX, unset
  // and unknown regions all fall back to USA.
  for (auto& c : cases) {
    for (auto [name, v] : {std::pair{"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}}) {
      if (v)
        setenv(name, v, 1);
      else
        unsetenv(name);
    }
    char buf[8];
    // The return is 4: three letters plus the NUL.
    EXPECT_EQ(GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SABBREVCTRYNAME, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, c.want) << (c.lang ? c.lang : "(unset)");
  }
  // The country set here overrides the environment until it is cleared again with nullptr at the
  // end of the test, so later tests see the system locale.
  VoLocale_SetCountry("DEU");
  char buf[8];
  // A null buffer with size 0 returns the size needed.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVCTRYNAME, nullptr, 0), 4);
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVCTRYNAME, buf, sizeof buf);
  EXPECT_STREQ(buf, "DEU");
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME, buf, sizeof buf);
  EXPECT_STREQ(buf, "DE");
  // A 3-byte buffer cannot hold "DEU" and its NUL, so the call returns 0.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVCTRYNAME, buf, 3), 0);
  VoLocale_SetCountry(nullptr);
}

TEST(Debug, SinkGetsLinesUnchangedAndStandardErrorGetsANewline) {
  std::vector<std::string> lines;
  // The sink receives each string exactly as passed, with no newline added, and the null string is
  // dropped.
  VoDebug_SetSink([](const char* l, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->push_back(l); },
                  &lines);
  OutputDebugStringA("[Stelvon] one\n");
  OutputDebugStringA("[Stelvon] two");
  OutputDebugStringA(nullptr);
  VoDebug_SetSink(nullptr, nullptr);
  EXPECT_EQ(lines, (std::vector<std::string>{"[Stelvon] one\n", "[Stelvon] two"}));

  char path[] = "/tmp/vo-stderr-XXXXXX";
  int fd = mkstemp(path);
  // Standard error is saved and pointed at the temporary file, then restored before that file is
  // read.
  int saved = dup(2);
  dup2(fd, 2);
  OutputDebugStringA("[ApCfg] three");
  OutputDebugStringA("[ApCfg] four\n");
  dup2(saved, 2);
  close(saved);
  close(fd);
  std::ifstream in(path);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  unlink(path);
  // Without a sink each line reaches standard error, and a newline is added only when the string
  // lacks one.
  EXPECT_EQ(all, "[ApCfg] three\n[ApCfg] four\n");
}

std::string VersionText(const std::string& file) {
  // The handle starts at 1 so that the check below shows the call clears it to 0.
  DWORD handle = 1;
  DWORD size = GetFileVersionInfoSizeA(file.c_str(), &handle);
  if (!size) return "";
  EXPECT_EQ(handle, 0u);
  std::vector<char> block(size);
  if (!GetFileVersionInfoA(file.c_str(), 0, size, block.data())) return "";
  VS_FIXEDFILEINFO* fi = nullptr;
  UINT len = 0;
  // The root query "\\" yields the fixed-size file info block.
  if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&fi), &len)) return "";
  EXPECT_EQ(len, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fi->dwSignature, static_cast<DWORD>(VS_FFI_SIGNATURE));
  char text[64];
  // Each DWORD splits into a high and a low word, giving four dotted numbers that are compared
  // with VO_PROJECT_VERSION.
  snprintf(text, sizeof text, "%d.%d.%d.%d", HIWORD(fi->dwFileVersionMS), LOWORD(fi->dwFileVersionMS),
           HIWORD(fi->dwFileVersionLS), LOWORD(fi->dwFileVersionLS));
  return text;
}

TEST(Version, StampedFilesCarryTheProjectVersion) {
  EXPECT_EQ(VersionText(BinDir() + "/VoTestLib.dll"), VO_PROJECT_VERSION);
  EXPECT_EQ(VersionText(BinDir() + "/libwinapi.so"), VO_PROJECT_VERSION);
  // The backslash and the other case still resolve to VoTestLib.dll.
  EXPECT_EQ(VersionText(BinDir() + "\\votestlib.DLL"), VO_PROJECT_VERSION);

  DWORD h;
  // A file that exists but has no version stamp gives ERROR_RESOURCE_DATA_NOT_FOUND, which differs
  // from the missing file below.
  EXPECT_EQ(GetFileVersionInfoSizeA((BinDir() + "/VoPlainLib.dll").c_str(), &h), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
  EXPECT_EQ(GetFileVersionInfoSizeA((BinDir() + "/NoSuch.dll").c_str(), &h), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  char block[8];
  EXPECT_FALSE(VerQueryValueA(block, "\\", nullptr, nullptr));
}

TEST(Version, DamagedFilesHaveNoVersion) {
  std::string lib = BinDir() + "/VoTestLib.dll";
  std::ifstream in(lib, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // More than 64 bytes guarantees that offsets 0x20 to 0x2F lie inside the copied header.
  ASSERT_GT(bytes.size(), 64u);
  char path[] = "/tmp/vo-elf-XXXXXX";
  int fd = mkstemp(path);
  // Only the path is needed afterwards, because check rewrites and truncates the file by name for
  // each case.
  close(fd);
  auto check = [&](const std::string& data, const char* what) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
    DWORD h;
    EXPECT_EQ(GetFileVersionInfoSizeA(path, &h), 0u) << what;
  };
  // Forty bytes end partway through a 64-bit ELF header.
  check(bytes.substr(0, 40), "cut inside the header");
  check("\x7f" "ELF garbage", "bad header");
  std::string hugeSections = bytes;
  uint64_t off = 0xFFFFFFFFFFFF0000ull;
  // These two fields of a 64-bit ELF header hold the section and program header table offsets.
  memcpy(&hugeSections[0x28], &off, 8);  // section table far outside the file
  memcpy(&hugeSections[0x20], &off, 8);  // program headers too
  check(hugeSections, "tables outside the file");
  unlink(path);
}

}  // namespace
