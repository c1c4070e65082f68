// The skin picture store: its table, the built-in pictures, and skin files good and bad.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "ResourceForm.h"
#include "SkinLoader.h"
#include "VoDebug.h"
#include "builtin_skin.h"
#include "vcl.h"
#include "vcl_test.h"
#include "winapi_ext.h"

namespace fs = std::filesystem;

namespace {

// The fifteen images that position rows target; without a skin file their Left and Top stay 0.
const char* const kPositioned[] = {
    "ImgBtnMainFormClose_Normal", "ImgBtnMainFormHelp_Normal", "ImgMainFormPartition",
    "ImgBtnLinkInfo_Normal",      "ImgBtnProfile_Normal",      "ImgBtnSiteSurvey_Normal",
    "ImgBtnAdvanced_Normal",      "ImgBtnAbout_Normal",        "ImgBtnExtendedAP_Normal",
    "ImgMainFormLinkQuality",     "ImgMainFormRadioOn",        "ImgMainFormRadioOff",
    "ImgMainFormKeyEnabled",      "ImgMainFormKeyDisabled",    "ImgBtnLinkInfoFormClose_Normal"};

// Debug lines caught by the sink that SetUp installs, so tests can search the loader's messages.
std::vector<std::string> g_debug;

class SkinStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // One fresh folder per process and test name. The fake executable sits in it, so the program
    // directory and the Languages folder resolve there.
    dir_ = fs::temp_directory_path() / ("skin_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Languages");
    VoModule_SetExePath((dir_ / "Stelvon.exe").c_str());
    g_debug.clear();
    VoDebug_SetSink([](const char* line, void*) { g_debug.push_back(line); }, nullptr);
    // The level is static so the bound pointer outlives SetUp.
    static int32_t level = 1;
    VoDebug_BindLevel(&level);
    // Every message box answers IDOK so an error box never blocks; the boxes are still recorded
    // for MessageBoxes().
    VclTest::OnMessageBox([](const String&, const String&, UINT) { return IDOK; });
  }
  void TearDown() override {
    VclTest::Reset();
    // The global is cleared so the next test's Create starts from null.
    FormResource = nullptr;
    VoDebug_BindLevel(nullptr);
    VoDebug_SetSink(nullptr, nullptr);
    VoModule_SetExePath(nullptr);
    fs::remove_all(dir_);
  }
  void WriteSkin(const std::string& text) { std::ofstream(dir_ / "VoSkin.ini", std::ios::binary) << text; }
  // A w x h bitmap file of one colour.
  void WriteBmp(const fs::path& rel, int w, int h, uint32_t rgba) {
    fs::create_directories((dir_ / rel).parent_path());
    TPixelImage img;
    img.Width = w;
    img.Height = h;
    // w * h pixels of one colour; for example, 7 x 5 gives 35 entries.
    img.Pixels.assign(static_cast<size_t>(w) * h, rgba);
    auto bytes = VclEncodeBmp32(img);
    std::ofstream(dir_ / rel, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  TFormResource* Create() {
    // CreateForm stores the new form in FormResource, and its creation event loads the skin, so
    // any skin file must be written before this call.
    Application->CreateForm(FormResource);
    return FormResource;
  }
  // Rendering yields pixels whatever the picture's kind, so emptiness can be checked the same way
  // for icons, bitmaps and JPEGs.
  static TPixelImage Pixels(TImage* img) { return img->GetPicture()->Render(); }
  fs::path dir_;
};

}  // namespace

TEST(SkinTable, ImagesRowsAndTargets) {
  // The kinds add up: 47 ico + 2 bmp + 206 jpg = 255 images, with every name unique.
  ASSERT_EQ(TFormResource::ImageCount(), 255);
  ASSERT_EQ(TFormResource::SkinRowCount(), 266);
  std::set<std::string> names;
  int ico = 0, bmp = 0, jpg = 0;
  for (int i = 0; i < TFormResource::ImageCount(); ++i) {
    const auto& info = TFormResource::ImageAt(i);
    EXPECT_TRUE(names.insert(info.name).second) << info.name;
    std::string kind = info.kind;
    ico += kind == "ico";
    bmp += kind == "bmp";
    jpg += kind == "jpg";
  }
  EXPECT_EQ(ico, 47);
  EXPECT_EQ(bmp, 2);
  EXPECT_EQ(jpg, 206);

  std::set<std::string> targets, positioned;
  int positions = 0;
  for (int i = 0; i < TFormResource::SkinRowCount(); ++i) {
    const auto& row = TFormResource::SkinRowAt(i);
    EXPECT_TRUE(names.count(row.target)) << row.section << "/" << row.key;
    // A row is a position exactly when its key ends in "Pos"; LoadSkin relies on that flag to
    // choose SetSkinPos over loading a picture.
    EXPECT_EQ(std::string(row.key).ends_with("Pos"), row.position) << row.key;
    targets.insert(row.target);
    if (row.position) {
      ++positions;
      positioned.insert(row.target);
    }
  }
  EXPECT_EQ(positions, 15);
  EXPECT_EQ(positioned, std::set<std::string>(std::begin(kPositioned), std::end(kPositioned)));
  // Six images have no row, so no skin file can change them.
  std::set<std::string> noRow;
  for (auto& n : names)
    if (!targets.count(n)) noRow.insert(n);
  EXPECT_EQ(noRow, (std::set<std::string>{"ImgCorvane", "ImgMainFormBG", "ImgMainFormLinkQualityDisabled",
                                          "ImgMainFormLinkQualityDisconnected", "ImgProfileStatusBar",
                                          "ImgProfileStatusBar_BG"}));
}

TEST(SkinPos, PositionTexts) {
  struct Case {
    const char* text;
    bool ok;
    int left, top;
  } cases[] = {
      {"12,34", true, 12, 34},   {"-5,7", true, -5, 7},         {"12, 34", true, 12, 34},
      {" 12,34", true, 12, 34},  {"12 ,34", false, 0, 0},       {"12", false, 0, 0},
      {"ab", false, 0, 0},       {"", false, 0, 0},             {"12,34,56", true, 12, 34},
      {"+3,4", true, 3, 4},      {"99999999999,1", false, 0, 0}, {"2147483647,-2147483648", true, 2147483647, -2147483647 - 1},
      // Only the first 31 characters count.
      {"1,0000000000000000000000000000002", true, 1, 0},
  };
  // l and t start at -1, so each refused case proves that both are set to 0 rather than left
  // alone.
  for (auto& c : cases) {
    int l = -1, t = -1;
    EXPECT_EQ(VoParseSkinPos(c.text, &l, &t), c.ok) << c.text;
    EXPECT_EQ(l, c.left) << c.text;
    EXPECT_EQ(t, c.top) << c.text;
  }
}

// Values resolve under "D" with backslashes turned into slashes. Absolute paths, drive paths and
// any ".." component are refused with an empty result, while "..a.jpg" is just a file name.
TEST(SkinPath, ValuesOutsideTheProgramDirectoryAreRefused) {
  struct Case {
    const char* value;
    const char* path;
  } cases[] = {
      {"", ""},
      {"a.jpg", "D/a.jpg"},
      {"skin\\a.jpg", "D/skin/a.jpg"},
      {"..a.jpg", "D/..a.jpg"},
      {"/etc/passwd", ""},
      {"\\etc\\passwd", ""},
      {"C:\\x.jpg", ""},
      {"..\\x.jpg", ""},
      {"skin/../../x.jpg", ""},
      {"skin\\..", ""},
  };
  for (auto& c : cases) EXPECT_EQ(VoSkinPicturePath("D", c.value, "S", "K"), c.path) << c.value;
}

TEST_F(SkinStore, WithoutSkinFileEverythingIsBuiltIn) {
  TFormResource* r = Create();
  ASSERT_NE(r, nullptr);
  for (int i = 0; i < TFormResource::ImageCount(); ++i) {
    TImage* img = r->FindImage(TFormResource::ImageAt(i).name);
    ASSERT_NE(img, nullptr) << TFormResource::ImageAt(i).name;
    EXPECT_FALSE(Pixels(img).Empty()) << TFormResource::ImageAt(i).name;
  }
  // With no skin file, the position rows apply their "0,0" default.
  for (const char* name : kPositioned) {
    EXPECT_EQ(r->FindImage(name)->Left, 0) << name;
    EXPECT_EQ(r->FindImage(name)->Top, 0) << name;
  }
  // This image's table class is TVoImage, not plain TImage.
  EXPECT_NE(dynamic_cast<TVoImage*>(r->ImgBtnBrowser_Normal), nullptr);
  EXPECT_TRUE(VclTest::MessageBoxes().empty());
}

#ifdef VO_HAVE_BUILTIN_SKIN
// The start-up JPEG pictures (data/skin/startup_pictures.txt), and no other picture, carry
// their decoded pixels: exactly what the program's decoder makes of their bytes, page-aligned
// from the first.  The store shows those pixels without decoding.
TEST_F(SkinStore, BuiltInPixelsAreTheDecodersOwn) {
  std::set<std::string> startupJpegs;
  const char* source = std::getenv("VO_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::ifstream list(std::string(source) + "/data/skin/startup_pictures.txt");
  ASSERT_TRUE(list);
  // Anything after '#' on a line is ignored, and only list names whose built-in picture is a JPEG
  // are counted.
  for (std::string line; std::getline(list, line);) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string name;
    const VoBuiltinPicture* p = words >> name ? VoFindBuiltinPicture(name.c_str()) : nullptr;
    if (p && std::string(p->kind) == "jpg") startupJpegs.insert(name);
  }
  ASSERT_TRUE(startupJpegs.count("ImgMainFormBG"));
  TFormResource* r = Create();
  unsigned long count = 0;
  const VoBuiltinPicture* all = VoBuiltinPictures(&count);
  std::set<std::string> carrying;
  for (unsigned long i = 0; i < count; ++i) {
    const VoBuiltinPicture& p = all[i];
    if (!p.pixels) continue;
    SCOPED_TRACE(p.name);
    carrying.insert(p.name);
    const TPixelImage decoded = VclDecodeJpeg(p.data, p.size);
    ASSERT_EQ(decoded.Width, p.imageSizes[0].width);
    ASSERT_EQ(decoded.Height, p.imageSizes[0].height);
    EXPECT_TRUE(std::equal(decoded.Pixels.begin(), decoded.Pixels.end(), p.pixels));
    TImage* img = r->FindImage(p.name);
    if (!img) continue;  // a start-up picture the store holds under another image
    // The store shows the carried pixels without decoding: the graphic stays undecoded and its
    // shared pixels equal the decoder's output.
    EXPECT_FALSE(img->GetPicture()->GetGraphic()->Decoded());
    EXPECT_EQ(img->GetPicture()->SharedPixels()->Pixels, decoded.Pixels);
  }
  EXPECT_EQ(carrying, startupJpegs);
  // Page alignment: the start address is a multiple of 4096.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(VoFindBuiltinPicture("ImgMainFormBG")->pixels) % 4096, 0u);
}
#endif

TEST_F(SkinStore, RowsApplyByTheirSectionAndTarget) {
  WriteBmp("pics/close.bmp", 7, 5, 0xFF112233u);
  WriteBmp("pics/browse1.bmp", 3, 3, 0xFF000001u);
  WriteBmp("pics/browse2.bmp", 4, 4, 0xFF000002u);
  WriteBmp("bg.bmp", 9, 9, 0xFF445566u);
  // Sections and keys match without regard to case ("[mainform]", "sysbtnclosepos"). The two
  // ImgBtnBrowser_Normal rows sit in different sections but target the same image.
  WriteSkin(
      "[mainform]\n"
      "sysbtnclosepos=12,34\n"
      "SysBtnHelpPos=12 ,34\n"
      "BtnAboutPos=-5,7\n"
      "ImgBtnClose_Normal=pics\\close.bmp\n"
      "ImgMainSignalStrength=\n"
      "ImgMainRadioOn=missing.bmp\n"
      "ImgMainRadioOff=/etc/passwd\n"
      "ImgMainKeyEnabled=..\\bg.bmp\n"
      "[LinkInfoForm]\n"
      "SysBtnClosePos=1,2\n"
      "[AdvancedForm]\n"
      "ImgBtnBrowser_Normal=pics/browse1.bmp\n"
      "[WiFiDirectMediaSharingForm]\n"
      "ImgBtnBrowser_Normal=pics/browse2.bmp\n"
      "[ProgressMsgBox]\n"
      "ImgBackground=bg.bmp\n");
  TFormResource* r = Create();
  EXPECT_EQ(r->ImgBtnMainFormClose_Normal->Left, 12);
  EXPECT_EQ(r->ImgBtnMainFormClose_Normal->Top, 34);
  // A position row and a picture row for the same image both apply.
  EXPECT_EQ(r->ImgBtnMainFormClose_Normal->GetPicture()->GetWidth(), 7) << "picture loaded, position kept";
  EXPECT_EQ(r->ImgBtnMainFormHelp_Normal->Left, 0);
  EXPECT_EQ(r->ImgBtnAbout_Normal->Left, -5);
  EXPECT_EQ(r->ImgBtnAbout_Normal->Top, 7);
  EXPECT_EQ(r->ImgBtnLinkInfoFormClose_Normal->Left, 1);
  EXPECT_EQ(r->ImgBtnLinkInfoFormClose_Normal->Top, 2);
  // browse2.bmp is 4 wide, so the row that comes later in the table replaced browse1.bmp.
  EXPECT_EQ(r->ImgBtnBrowser_Normal->GetPicture()->GetWidth(), 4) << "the later row wins";
  EXPECT_EQ(r->ImgProgressMsgBox->GetPicture()->GetWidth(), 9);

  // Empty, missing and refused values keep the built-in pictures.
  for (TImage* img : {r->ImgMainFormLinkQuality, r->ImgMainFormRadioOn, r->ImgMainFormRadioOff, r->ImgMainFormKeyEnabled})
    EXPECT_NE(img->GetPicture()->GetWidth(), 9) << img->Name.c_str();
  bool missingLogged = false;
  int refused = 0;
  for (auto& l : g_debug) {
    missingLogged |= l.find("missing.bmp not found") != std::string::npos;
    refused += l.find("outside the program directory") != std::string::npos;
  }
  EXPECT_TRUE(missingLogged);
  // The two refusals are "/etc/passwd" and "..\\bg.bmp".
  EXPECT_EQ(refused, 2);
  EXPECT_TRUE(VclTest::MessageBoxes().empty());
}

// A picture that cannot be loaded throws out of LoadSkin. Rows before it stay applied, while its
// own image and every later row keep their built-in state, and one error box appears.
TEST_F(SkinStore, BadPictureStopsTheSkinWithAnErrorBoxAndKeepsTheBuiltIn) {
  WriteBmp("ok.bmp", 6, 6, 0xFF010203u);
  std::ofstream(dir_ / "logo.png", std::ios::binary) << "\x89PNG\r\n\x1a\n";
  std::ofstream(dir_ / "broken.bmp", std::ios::binary) << "BM this is not a bitmap";
  // Both a file that is not a bitmap and a broken bitmap stop the skin the same way.
  for (const char* bad : {"logo.png", "broken.bmp"}) {
    WriteSkin(std::string("[MainForm]\nImgBtnClose_Down=ok.bmp\nImgPartition=") + bad +
              "\nSysPartitionPos=5,5\nImgLinkInfo_Normal=ok.bmp\n");
    TFormResource* r = Create();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ImgBtnMainFormClose_Down->GetPicture()->GetWidth(), 6) << "rows before it stay applied";
    EXPECT_NE(r->ImgMainFormPartition->GetPicture()->GetWidth(), 0) << "the built-in picture stays";
    EXPECT_NE(r->ImgMainFormPartition->GetPicture()->GetWidth(), 6);
    EXPECT_EQ(r->ImgMainFormPartition->Left, 0) << "rows after it are not applied";
    EXPECT_NE(r->ImgBtnLinkInfo_Normal->GetPicture()->GetWidth(), 6);
    ASSERT_EQ(VclTest::MessageBoxes().size(), 1u) << bad;
    // Reset clears the recorded boxes, and the handler is installed again before the next round.
    VclTest::Reset();
    FormResource = nullptr;
    VclTest::OnMessageBox([](const String&, const String&, UINT) { return IDOK; });
  }
}

TEST_F(SkinStore, TextsAreLoadedBeforeTheSkin) {
  std::ofstream(dir_ / "Languages" / "Lang_USA.ini") << "[Strings]\nSTR_CORVANE_CONFIG_TITLE=Client\n";
  // The country is set to USA only while the store is created, and the store must stay hidden.
  VoLocale_SetCountry("USA");
  TFormResource* r = Create();
  VoLocale_SetCountry(nullptr);
  EXPECT_EQ(r->UI_Str.STR_CORVANE_CONFIG_TITLE, "Client");
  EXPECT_FALSE(r->Visible);
}
