// snap renders a program's windows to PNG files, and refuses what it cannot do.
#include <gtest/gtest.h>

#include <QImage>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Result {
  int code = -1;
  std::string out;
};

// Runs snap from the program directory with fixed arguments.
Result Snap(const std::string& args) {
  std::string cmd = std::string(getenv("VO_BIN_DIR")) + "/snap " + args + " 2>&1";
  Result r;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  return r;
}

class SnapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    out = fs::temp_directory_path() / ("snap-test-" + std::to_string(getpid()));
    fs::remove_all(out);
  }
  void TearDown() override { fs::remove_all(out); }
  fs::path out;
};

TEST_F(SnapTest, WritesTheNamedWindowsAsPictures) {
  Result r = Snap("--out " + out.string() + " --delay 100 QtDemo TFormDemo");
  ASSERT_EQ(r.code, 0) << r.out;
  fs::path png = out / "TFormDemo.png";
  EXPECT_NE(r.out.find("snap: TFormDemo " + png.string()), std::string::npos) << r.out;
  QImage img(QString::fromStdString(png.string()));
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.size(), QSize(380, 260));
  EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);        // outside the window's shape
  EXPECT_EQ(qAlpha(img.pixel(190, 130)), 255);  // inside it
  EXPECT_NE(img.pixel(190, 10), img.pixel(190, 150));  // title band and body differ

  // Beside the picture: what the controls show.
  std::ifstream f(out / "TFormDemo.txt");
  ASSERT_TRUE(f.good());
  std::stringstream text;
  text << f.rdbuf();
  const std::string t = text.str();
  EXPECT_EQ(t.rfind("FormDemo TFormDemo visible=1 enabled=1 bounds=", 0), 0u) << t;
  EXPECT_NE(t.find("\n  editName TEdit visible=1 enabled=1 bounds="), std::string::npos) << t;
  EXPECT_NE(t.find("text=\"World\"\n"), std::string::npos) << t;
  EXPECT_NE(t.find("  lvItems TListView visible=1"), std::string::npos) << t;
  EXPECT_NE(t.find("    column 0 width="), std::string::npos) << t;
  EXPECT_NE(t.find("    row 0 selected="), std::string::npos) << t;
}

// With no window named, the program's main window is taken: TFormMain, not the hidden picture
// and text store that the utilities make first; a program without one gives its first form.
TEST_F(SnapTest, WithoutANameTheMainWindowIsTaken) {
  const struct {
    const char* program;
    const char* taken;
    const char* notTaken;
  } cases[] = {{"Stelvon", "TFormMain", "TFormResource"}, {"QtDemo", "TFormDemo", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    fs::remove_all(out);
    Result r = Snap("--out " + out.string() + " --delay 100 " + c.program);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(fs::exists(out / (std::string(c.taken) + ".png"))) << r.out;
    if (c.notTaken) {
      EXPECT_FALSE(fs::exists(out / (std::string(c.notTaken) + ".png"))) << r.out;
    }
  }
}

TEST_F(SnapTest, RefusesUnknownWindowsAndPrograms) {
  Result r = Snap("--out " + out.string() + " --delay 0 QtDemo TFormNowhere");
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.out.find("snap: TFormNowhere missing"), std::string::npos) << r.out;
  // Only programs of the program directory, by name.
  EXPECT_EQ(Snap("../bin/QtDemo").code, 64);
  EXPECT_EQ(Snap("NoSuchProgram").code, 66);
}

}  // namespace
