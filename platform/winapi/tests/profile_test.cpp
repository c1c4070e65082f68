// Profile (ini) files: the reading rules, the output forms, and writes that keep the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/time.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "winapi_ext.h"
#include "windows.h"

namespace {

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vo-ini-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string p = dir + "/" + name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  static std::string Read(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  static std::string Get(const char* sec, const char* key, const char* def, const std::string& file,
                         DWORD size = 256) {
    std::string buf(size, '\x7f');
    DWORD n = GetPrivateProfileStringA(sec, key, def, buf.data(), size, file.c_str());
    return buf.substr(0, n);
  }
  std::string dir;
};

const char* kSample =
    "; comment line\r\n"
    "top=ignored before any section\r\n"
    "[Settings]\r\n"
    "  DebugMode = 3  \r\n"
    "Quoted=\"  spaced value  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    ";Commented=1\r\n"
    "Inline=a ; not a comment\r\n"
    "NoEquals\r\n"
    "Utf8=Grüße\r\n"
    "[ Custom ]\r\n"
    "Name=Corvane\r\n"
    "[settings]\r\n"
    "Later=from the second copy\r\n";

// The sample with other line ends: a lone CR ends a line as CR LF and LF do.
std::string WithEnds(const std::string& s, const std::string& eol) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s.compare(i, 2, "\r\n") == 0) {
      out += eol;
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

TEST_F(ProfileTest, ReadingRules) {
  for (const char* eol : {"\r\n", "\r", "\n"}) {
    std::string f = Write("a.ini", WithEnds(kSample, eol));
    SCOPED_TRACE(eol[0] == '\r' ? (eol[1] ? "CR LF" : "CR") : "LF");
  struct Case {
    const char* sec;
    const char* key;
    const char* def;
    const char* want;
  } cases[] = {
      {"Settings", "DebugMode", "0", "3"},                 // blanks around name and value
      {"SETTINGS", "debugmode", "0", "3"},                 // case of section and key
      {"Settings", "Quoted", "", "  spaced value  "},      // one pair of quotes removed
      {"Settings", "Single", "", "x"},
      {"Settings", "Half", "", "\"open"},                  // unbalanced quote kept
      {"Settings", "Empty", "dflt", ""},                   // present and empty: ""
      {"Settings", "Dup", "", "first"},                    // first occurrence wins
      {"Settings", "Commented", "d", "d"},                 // comment lines are no keys
      {"Settings", "Inline", "", "a ; not a comment"},
      {"Settings", "NoEquals", "d", "d"},
      {"Settings", "Utf8", "", "Grüße"},
      {"Settings", "Later", "d", "d"},                     // duplicate section: the first wins
      {"Settings", "top", "d", "d"},
      {"Custom", "Name", "", "Corvane"},                   // blanks inside brackets
      {"Missing", "Name", "def  ", "def"},                 // default without trailing blanks
      {"Settings", "Missing", nullptr, ""},
  };
  for (auto& c : cases) EXPECT_EQ(Get(c.sec, c.key, c.def, f), c.want) << c.sec << "/" << c.key;
    EXPECT_EQ(Get("Settings", "Quoted", "", f, 6), "  spa");  // sizes as with CR LF
  }
}

// Names of every length up to a few words, asked for in the other case, and with bytes past
// ASCII that only match as written.
TEST_F(ProfileTest, NamesOfAnyLengthMatchWithoutRegardToCase) {
  const std::string letters = "aBcDeFgHiJkLmNoPqRsTuVwXyZ";
  std::string text;
  for (size_t n = 1; n <= letters.size(); ++n) text += "[" + letters.substr(0, n) + "]\n" + letters.substr(0, n) + "x=" + std::to_string(n) + "\n";
  text += "[Gr\xC3\xBC\xC3\x9F" "e]\nK=1\n";
  std::string f = Write("n.ini", text);
  auto swapCase = [](std::string s) {
    for (char& c : s) c = static_cast<char>(isupper(static_cast<unsigned char>(c)) ? tolower(c) : toupper(c));
    return s;
  };
  for (size_t n = 1; n <= letters.size(); ++n) {
    std::string name = swapCase(letters.substr(0, n));
    EXPECT_EQ(Get(name.c_str(), (name + "X").c_str(), "", f), std::to_string(n)) << name;
  }
  EXPECT_EQ(Get("GR\xC3\xBC\xC3\x9F" "E", "k", "d", f), "1");
  EXPECT_EQ(Get("GR\xC3\x9C\xC3\x9F" "E", "k", "d", f), "d");  // another letter past ASCII
}

TEST_F(ProfileTest, MissingFileGivesDefaultAndError) {
  EXPECT_EQ(Get("S", "K", "fallback", dir + "/none.ini"), "fallback");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetPrivateProfileIntA("S", "K", 17, (dir + "/none.ini").c_str()), 17u);
}

TEST_F(ProfileTest, ValuesAreCutToTheBufferOnCharacterBoundaries) {
  std::string f = Write("a.ini", "[S]\nK=abcdefgh\nU=aé\n");
  EXPECT_EQ(Get("S", "K", "", f, 5), "abcd");
  char buf[5];
  EXPECT_EQ(GetPrivateProfileStringA("S", "K", "", buf, 5, f.c_str()), 4u);
  EXPECT_STREQ(buf, "abcd");
  EXPECT_EQ(Get("S", "U", "", f, 3), "a");  // "é" is two bytes and does not fit
  EXPECT_EQ(GetPrivateProfileStringA("S", "K", "", buf, 0, f.c_str()), 0u);
  EXPECT_EQ(Get("S", "Missing", "defaultvalue", f, 4), "def");
}

TEST_F(ProfileTest, NullNamesListSectionsAndKeys) {
  for (const char* eol : {"\r\n", "\r"}) {
  std::string f = Write("a.ini", WithEnds(kSample, eol));
  char buf[256];
  DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, f.c_str());
  EXPECT_EQ(std::string(buf, n + 1), std::string("Settings\0Custom\0", 17));
  n = GetPrivateProfileStringA("Custom", nullptr, "", buf, sizeof buf, f.c_str());
  EXPECT_EQ(std::string(buf, n + 1), std::string("Name\0", 6));
  // too small: cut, still double-null-terminated, size - 2 returned
  n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, 6, f.c_str());
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(std::string(buf, 6), std::string("Sett\0\0", 6));
  n = GetPrivateProfileSectionA("Custom", buf, sizeof buf, f.c_str());
  EXPECT_EQ(std::string(buf, n + 1), std::string("Name=Corvane\0", 14));
  n = GetPrivateProfileStringA("Settings", nullptr, "", buf, sizeof buf, f.c_str());
  EXPECT_EQ(std::string(buf, n + 1),
            std::string("DebugMode\0Quoted\0Single\0Half\0Empty\0Dup\0Inline\0Utf8\0", 52));
  }
}

TEST_F(ProfileTest, IntegerValues) {
  std::string f = Write("a.ini", "[S]\nDec=42\nHex=0x1F\nNeg=-3\nWord=abc\nEmpty=\nTail=12abc\nSpace= 7 \n");
  struct {
    const char* key;
    UINT want;
  } cases[] = {{"Dec", 42}, {"Hex", 31}, {"Neg", static_cast<UINT>(-3)}, {"Word", 0},
               {"Empty", 99}, {"Tail", 12}, {"Space", 7}, {"Missing", 99}};
  for (auto& c : cases) EXPECT_EQ(GetPrivateProfileIntA("S", c.key, 99, f.c_str()), c.want) << c.key;
}

std::string Utf16LE(const std::u16string& s) {
  std::string out = "\xFF\xFE";
  for (char16_t c : s) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

TEST_F(ProfileTest, Utf16FilesReadAndStayUtf16OnWrite) {
  std::string f = Write("w.ini", Utf16LE(u"[Lang]\r\nSTR_TITLE=Wireless 無線\r\n"));
  EXPECT_EQ(Get("lang", "STR_TITLE", "", f), "Wireless 無線");
  std::u16string wf(f.begin(), f.end());
  char16_t buf[512];
  DWORD n = GetPrivateProfileStringW(u"Lang", u"STR_TITLE", u"", buf, 512, wf.c_str());
  EXPECT_EQ(std::u16string(buf, n), u"Wireless 無線");
  n = GetPrivateProfileStringW(u"Lang", u"STR_TITLE", u"", buf, 5, wf.c_str());
  EXPECT_EQ(std::u16string(buf, n), u"Wire");
  n = GetPrivateProfileStringW(u"Lang", u"STR_NONE", u"dflt", buf, 512, wf.c_str());
  EXPECT_EQ(std::u16string(buf, n), u"dflt");

  ASSERT_TRUE(WritePrivateProfileStringA("Lang", "STR_NEW", "neu", f.c_str()));
  EXPECT_EQ(Read(f), Utf16LE(u"[Lang]\r\nSTR_TITLE=Wireless 無線\r\nSTR_NEW=neu\r\n"));
}

TEST_F(ProfileTest, WritesKeepEveryOtherLine) {
  const std::string original =
      "; header\n[A]\nx = 1\n; note\n\n[B]\nKeep=\"q\"\n[C]\ny=2\n";
  struct Step {
    const char* sec;
    const char* key;
    const char* val;
    const char* want;
  } steps[] = {
      {"a", "X", "9", "; header\n[A]\nx=9\n; note\n\n[B]\nKeep=\"q\"\n[C]\ny=2\n"},     // replace, key keeps its spelling
      {"A", "z", "new", "; header\n[A]\nx=9\n; note\nz=new\n\n[B]\nKeep=\"q\"\n[C]\ny=2\n"},  // insert at the end of the section
      {"D", "k", "v", "; header\n[A]\nx=9\n; note\nz=new\n\n[B]\nKeep=\"q\"\n[C]\ny=2\n[D]\nk=v\n"},
      {"A", "x", nullptr, "; header\n[A]\n; note\nz=new\n\n[B]\nKeep=\"q\"\n[C]\ny=2\n[D]\nk=v\n"},
      {"C", nullptr, nullptr, "; header\n[A]\n; note\nz=new\n\n[B]\nKeep=\"q\"\n[D]\nk=v\n"},
      {"B", "Empty", "", "; header\n[A]\n; note\nz=new\n\n[B]\nKeep=\"q\"\nEmpty=\n[D]\nk=v\n"},
  };
  // The same steps on a file whose lines end in a lone CR: every line keeps that end.
  auto ends = [](std::string s, char eol) {
    for (char& c : s)
      if (c == '\n') c = eol;
    return s;
  };
  for (char eol : {'\n', '\r'}) {
    SCOPED_TRACE(eol == '\n' ? "LF" : "CR");
    std::string f = Write("w.ini", ends(original, eol));
    chmod(f.c_str(), 0640);
    for (auto& s : steps) {
      ASSERT_TRUE(WritePrivateProfileStringA(s.sec, s.key, s.val, f.c_str()));
      EXPECT_EQ(Read(f), ends(s.want, eol)) << s.sec << "/" << (s.key ? s.key : "(null)");
    }
    struct stat st;
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Get("B", "Empty", "d", f), "");
    EXPECT_EQ(Get("b", "keep", "d", f), "q");
  }
  // no temporary file is left behind
  std::string listing;
  FILE* p = popen(("ls -A '" + dir + "'").c_str(), "r");
  char line[256];
  while (fgets(line, sizeof line, p)) listing += line;
  pclose(p);
  EXPECT_EQ(listing, "w.ini\n");
  // a lone CR inside a CR LF file ends its line too, and keeps its place on a write
  std::string mixed = Write("m.ini", "[S]\r\nA=1\rB=2\r\n");
  EXPECT_EQ(Get("S", "B", "d", mixed), "2");
  ASSERT_TRUE(WritePrivateProfileStringA("S", "A", "7", mixed.c_str()));
  EXPECT_EQ(Read(mixed), "[S]\r\nA=7\rB=2\r\n");
}

// An ini file kept as a link (to a shared or versioned copy) stays a link: the write goes to
// the file it points at, as its user set it up.
TEST_F(ProfileTest, AnIniFileKeptAsALinkStaysOne) {
  const std::string target = Write("shared.ini", "[S]\nA=1\n");
  const std::string link = dir + "/Program.ini";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  ASSERT_TRUE(WritePrivateProfileStringA("S", "A", "2", link.c_str()));
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Read(target), "[S]\nA=2\n");
}

TEST_F(ProfileTest, WriteCreatesFileAndRefusesStructureChanges) {
  std::string f = dir + "/SUB/new.ini";
  EXPECT_FALSE(WritePrivateProfileStringA("S", "K", "V", f.c_str()));  // missing folder
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  mkdir((dir + "/Sub").c_str(), 0700);
  // a Windows path: backslashes and other case find the folder
  std::string win = dir + "\\sub\\new.ini";
  ASSERT_TRUE(WritePrivateProfileStringA("Settings", "WAN", "1", win.c_str()));
  EXPECT_EQ(Read(dir + "/Sub/new.ini"), "[Settings]\r\nWAN=1\r\n");
  for (auto [sec, key, val] : {std::tuple<const char*, const char*, const char*>{"S", "K", "a\r\n[Evil]"},
                               {"S", "K=x", "v"},
                               {"S]x", "K", "v"},
                               {"S", "K\n", "v"}}) {
    EXPECT_FALSE(WritePrivateProfileStringA(sec, key, val, win.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_EQ(Read(dir + "/Sub/new.ini"), "[Settings]\r\nWAN=1\r\n");
  EXPECT_TRUE(WritePrivateProfileStringA("S", "K", nullptr, (dir + "/absent.ini").c_str()));
  EXPECT_NE(access((dir + "/absent.ini").c_str(), F_OK), 0);
}

TEST_F(ProfileTest, BrokenFilesGiveDefaultsNotCrashes) {
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) & 0xFF);
  std::string f = Write("junk.ini", junk + "\n[S]\nK=v\n");
  EXPECT_EQ(Get("S", "K", "d", f), "v");
  EXPECT_EQ(Get("T", "K", "d", f), "d");
  std::string odd = Write("odd.ini", std::string("\xFF\xFE\x41", 3));  // half a UTF-16 unit
  EXPECT_EQ(Get("S", "K", "d", odd), "d");
  EXPECT_EQ(Get("S", "K", "d", dir), "d");  // a folder is no file
  std::string longValue(100000, 'x');
  std::string big = Write("big.ini", "[S]\nK=" + longValue + "\n");
  EXPECT_EQ(Get("S", "K", "", big, 512), longValue.substr(0, 511));
}

// A file changed in place keeps being read right however little its times tell apart.
TEST_F(ProfileTest, ChangedFilesAreReadFresh) {
  std::string f = Write("c.ini", "[S]\nK=aaa\n");
  EXPECT_EQ(Get("S", "K", "", f), "aaa");
  struct stat before;
  ASSERT_EQ(stat(f.c_str(), &before), 0);
  Write("c.ini", "[S]\nK=bbb\n");  // same size, and the same modification time
  timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
  EXPECT_EQ(Get("S", "K", "", f), "bbb");

  // Old times that cannot tell the copies apart: the replaced file is another file.
  timespec old[2] = {{1600000000, 0}, {1600000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), old, 0), 0);
  EXPECT_EQ(Get("S", "K", "", f), "bbb");
  std::string next = Write("next.ini", "[S]\nK=ccc\n");
  ASSERT_EQ(utimensat(AT_FDCWD, next.c_str(), old, 0), 0);
  ASSERT_EQ(rename(next.c_str(), f.c_str()), 0);
  EXPECT_EQ(Get("S", "K", "", f), "ccc");
  ASSERT_TRUE(WritePrivateProfileStringA("S", "K", "ddd", f.c_str()));
  EXPECT_EQ(Get("S", "K", "", f), "ddd");
}

// A file asked for while missing is found once it appears, under any case of its name.
TEST_F(ProfileTest, AFileThatAppearsIsRead) {
  mkdir((dir + "/old").c_str(), 0700);
  timespec old[2] = {{1600000000, 0}, {1600000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir + "/old").c_str(), old, 0), 0);
  const std::string asked = dir + "\\old\\Skin.ini";
  EXPECT_EQ(Get("S", "K", "dflt", asked), "dflt");
  EXPECT_EQ(Get("S", "K", "dflt", asked), "dflt");
  Write("old/SKIN.INI", "[S]\nK=found\n");
  EXPECT_EQ(Get("S", "K", "dflt", asked), "found");
  ASSERT_EQ(unlink((dir + "/old/SKIN.INI").c_str()), 0);
  EXPECT_EQ(Get("S", "K", "dflt", asked), "dflt");
}

// Only regular files of a sane size are read: the others read as missing, are logged once,
// and a write leaves them as they are.
TEST_F(ProfileTest, OnlyRegularFilesOfASaneSizeAreRead) {
  std::vector<std::string> lines;
  VoDebug_SetSink([](const char* l, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->push_back(l); },
                  &lines);
  std::string fifo = dir + "/fifo.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string huge = Write("huge.ini", "[S]\nK=v\n");
  ASSERT_EQ(truncate(huge.c_str(), 64 << 20), 0);  // sparse: costs no disk
  for (const std::string& f : {fifo, std::string("/dev/zero"), huge}) {
    SCOPED_TRACE(f);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Get("S", "K", "dflt", f), "dflt");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    char buf[8] = "x";
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, f.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileIntA("S", "K", 5, f.c_str()), 5u);
  }
  EXPECT_FALSE(WritePrivateProfileStringA("S", "K", "w", fifo.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringA("S", "K", "w", huge.c_str()));
  VoDebug_SetSink(nullptr, nullptr);
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(stat(huge.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 64 << 20);
  // one line per file for the reads, one per refused write
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_NE(lines[0].find("fifo.ini is not read: not a regular file"), std::string::npos) << lines[0];
  EXPECT_NE(lines[2].find("huge.ini is not read: larger than"), std::string::npos) << lines[2];
}

// While it lives, the calling thread reads files as its user may: root's override of file
// permissions leaves the thread's effective capabilities (the kernel keeps them per thread;
// the raw calls change this thread alone), and comes back at the end.  Nothing changes for
// another user.
class ReadsAsItsUser {
 public:
  ReadsAsItsUser() {
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct less[2] = {saved_[0], saved_[1]};
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) less[cap / 32].effective &= ~(1u << (cap % 32));
    changed_ = syscall(SYS_capset, &header_, less) == 0;
  }
  ~ReadsAsItsUser() {
    if (changed_) syscall(SYS_capset, &header_, saved_);
  }
  ReadsAsItsUser(const ReadsAsItsUser&) = delete;
  ReadsAsItsUser& operator=(const ReadsAsItsUser&) = delete;

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool changed_ = false;
};

// A settings file that the user may not read is said in one line, read as missing (the
// defaults), and read again once it may be.
TEST_F(ProfileTest, AFileTheUserMayNotReadIsToldOnce) {
  std::vector<std::string> lines;
  VoDebug_SetSink([](const char* l, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->push_back(l); },
                  &lines);
  const std::string f = Write("locked.ini", "[S]\nK=v\n");
  ASSERT_EQ(chmod(f.c_str(), 0), 0);
  {
    ReadsAsItsUser user;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Get("S", "K", "dflt", f), "dflt");
    EXPECT_EQ(GetPrivateProfileIntA("S", "K", 5, f.c_str()), 5u);
  }
  ASSERT_EQ(chmod(f.c_str(), 0600), 0);
  EXPECT_EQ(Get("S", "K", "dflt", f), "v");
  VoDebug_SetSink(nullptr, nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("[winapi] profile file " + f + " is not read: Permission denied"), std::string::npos)
      << lines[0];
}

// In a batch each file is looked at once: a change made past the profile functions is seen
// only after the batch, while a change this process makes (on any thread, through the
// profile or file functions) is read back at once.
TEST_F(ProfileTest, ABatchLooksAtEachFileOnce) {
  std::string f = Write("b.ini", "[S]\nK=old\n");
  const std::string absent = dir + "/absent.ini";
  {
    VoProfileBatch batch;
    EXPECT_EQ(Get("S", "K", "", f), "old");
    EXPECT_EQ(Get("S", "K", "dflt", absent), "dflt");
    Write("b.ini", "[S]\nK=outside\n");
    Write("absent.ini", "[S]\nK=here\n");
    EXPECT_EQ(Get("S", "K", "", f), "old");
    EXPECT_EQ(Get("S", "K", "dflt", absent), "dflt");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    {
      VoProfileBatch inner;  // batches nest: the inner end keeps the outer batch
    }
    EXPECT_EQ(Get("S", "K", "", f), "old");
    std::string other;  // another thread's reads are not in this batch
    std::thread([&] { other = Get("S", "K", "", f); }).join();
    EXPECT_EQ(other, "outside");
  }
  EXPECT_EQ(Get("S", "K", "", f), "outside");
  EXPECT_EQ(Get("S", "K", "dflt", absent), "here");

  VoProfileBatch batch;
  EXPECT_EQ(Get("S", "K", "", f), "outside");
  ASSERT_TRUE(WritePrivateProfileStringA("S", "K", "written", f.c_str()));
  EXPECT_EQ(Get("S", "K", "", f), "written");
  std::thread([&] { WritePrivateProfileStringA("S", "K", "by a thread", f.c_str()); }).join();
  EXPECT_EQ(Get("S", "K", "", f), "by a thread");
  ASSERT_TRUE(DeleteFileA(f.c_str()));
  EXPECT_EQ(Get("S", "K", "gone", f), "gone");
  ASSERT_TRUE(CopyFileA(absent.c_str(), f.c_str(), TRUE));
  EXPECT_EQ(Get("S", "K", "", f), "here");
  HANDLE h = CreateFileA(f.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Get("S", "K", "empty", f), "empty");
  const char text[] = "[S]\nK=through WriteFile\n";
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(h, text, sizeof text - 1, &put, nullptr));
  CloseHandle(h);
  EXPECT_EQ(Get("S", "K", "", f), "through WriteFile");
}

}  // namespace
