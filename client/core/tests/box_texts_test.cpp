// Every text a box of the client can show, laid out in the box as the user sees it: the
// shipped language file's texts and the client's fixed English texts in the message box, and
// the progress box's texts, each shown by the Qt view (offscreen) with the real font and the
// real label.  Each must show whole: its lines, wrapped as the label draws them, fit the label,
// the label fits the box, and the buttons (the bar) stay below the text.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "ClientCommon.h"
#include "MessageBoxForm.h"
#include "ProgressMsgForm.h"
#include "ResourceForm.h"
#include "VoQtViewQt.h"
#include "vcl.h"
#include "vcl_test.h"
#include "winapi_ext.h"

namespace fs = std::filesystem;

namespace {

class BoxTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* source = getenv("VO_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    dir_ = fs::temp_directory_path() / ("box_texts_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Languages");
    fs::copy_file(fs::path(source) / "data" / "Languages" / "Lang_USA.ini", dir_ / "Languages" / "Lang_USA.ini");
    VoModule_SetExePath((dir_ / "Stelvon.exe").c_str());
    VoLocale_SetCountry("USA");
    VoQtInstallView();
    Application->CreateForm(FormResource);
    Application->CreateForm(FormMessageBox);
    Application->CreateForm(FormProgressMsg);
  }
  void TearDown() override {
    VclTest::Reset();
    if (VoQtViewInstalled()) VoQtRemoveView();
    FormResource = nullptr;
    FormMessageBox = nullptr;
    FormProgressMsg = nullptr;
    VoLocale_SetCountry(nullptr);
    VoModule_SetExePath(nullptr);
    fs::remove_all(dir_);
  }

  // What is wrong with the text as the label shows it ("" when it shows whole): its lines,
  // wrapped at the label's width in the label's own font, against the label's height.
  static std::string Cut(TLabel* label, const std::string& text) {
    QWidget* w = VoQtWidget(label);
    if (!w) return "the label has no widget";
    QString t = QString::fromStdString(text);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QRect need = QFontMetrics(w->font()).boundingRect(QRect(0, 0, w->width(), 100000),
                                                            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, t);
    if (need.height() > w->height())
      return "needs " + std::to_string(need.height()) + " pixels of height, the label has " + std::to_string(w->height()) +
             " (" + std::to_string(w->width()) + " wide)";
    return "";
  }
  // Whether a control lies within its form's client area.
  static bool Inside(TControl* c, TForm* f) {
    const TPoint at = c->ClientToScreen(TPoint(0, 0)), origin = f->ClientToScreen(TPoint(0, 0));
    return at.X >= origin.X && at.Y >= origin.Y && at.X + c->GetWidth() <= origin.X + f->GetClientWidth() &&
           at.Y + c->GetHeight() <= origin.Y + f->GetClientHeight();
  }

  fs::path dir_;
};

TEST_F(BoxTexts, EveryTextOfTheLanguageFileShowsWholeInTheMessageBox) {
  std::vector<std::string> texts;
  const CUISTR& t = FormResource->UI_Str;
  for (int i = 0; i < CUISTR::Count; ++i)
    if (!t.Text(i).empty()) texts.push_back(t.Text(i));
  ASSERT_GT(texts.size(), 500u) << "the language file was not read";
  // The client's fixed English texts, whole as the windows put them together.
  for (const std::string& fixed :
       {std::string(kProfileNotStored), std::string(kProfileStoreFull), std::string(kProfileStoreUnread),
        std::string(kProfileNotActivated) + kReasonNoProfile, std::string(kProfileNotActivated) + kReasonStoreFull,
        std::string(kProfileNotActivated) + kReasonStoreUnread, std::string(kProfileNotDeleted) + kReasonStoreUnread,
        std::string(kProfileNotDeleted) + kReasonRefused, std::string(kSettingStoreUnread),
        std::string(kSettingNotStored), std::string(kCommandRefused), std::string(kEapProfileMissing),
        std::string(kCertNotStored), std::string(kDoneNotStored),
        std::string("The file \"a-profile-exported-last-week.prof\" cannot be read: Permission denied.")})
    texts.push_back(fixed);
  TFormMessageBox* box = FormMessageBox;
  int cut = 0;
  for (const std::string& text : texts)
    for (int okCancel : {0, 1}) {
      box->m_strMessage = text;
      box->m_bOkCancel = okCancel;
      box->Show();
      const std::string why = Cut(box->lblMessageText, text);
      TPanel* panel = okCancel ? box->PanelOkCancel : box->PanelOK;
      EXPECT_EQ(why, "") << "cut: \"" << text << "\"";
      EXPECT_TRUE(Inside(box->lblMessageText, box)) << "the label leaves the box: \"" << text << "\"";
      EXPECT_TRUE(Inside(panel, box)) << "the buttons leave the box: \"" << text << "\"";
      EXPECT_GE(panel->GetTop(), box->lblMessageText->GetTop() + box->lblMessageText->GetHeight())
          << "the buttons cover the text: \"" << text << "\"";
      box->Hide();
      if (!why.empty() && ++cut > 20) FAIL() << "more than 20 texts cut";
    }
  // A short text keeps the box as laid out for it.
  box->m_strMessage = "Done.";
  box->m_bOkCancel = 0;
  box->Show();
  EXPECT_EQ(box->GetClientWidth(), 314);
  EXPECT_EQ(box->GetClientHeight(), 121);
  EXPECT_EQ(box->lblMessageText->GetWidth(), 213);
  box->Hide();
}

// The progress box shows the Wi-Fi Direct page's waiting text, its percentage and the PIN
// after it, whole, at every step.
TEST_F(BoxTexts, TheProgressBoxShowsItsWholeText) {
  TFormProgressMsg* box = FormProgressMsg;
  const CUISTR& t = FormResource->UI_Str;
  ASSERT_FALSE(t.STR_WIFIDIRECT_CONNECT_WAIT.empty());
  box->m_strMessage = t.STR_WIFIDIRECT_CONNECT_WAIT;
  box->m_strSuffix = "12345670";
  box->m_bTimed = 1;
  box->m_nDuration = 50000;
  box->Show();
  for (int step = 0; step < 10 && box->GetVisible(); ++step) {
    const std::string text = box->lblMessageText->GetText();
    EXPECT_EQ(Cut(box->lblMessageText, text), "") << "cut: \"" << text << "\"";
    EXPECT_TRUE(Inside(box->lblMessageText, box));
    EXPECT_GE(box->ImgProgressBar->GetTop(), box->lblMessageText->GetTop() + box->lblMessageText->GetHeight());
    box->TimerProgress->OnTimer(box->TimerProgress);
  }
  box->Close();
  // A message of several lines grows the box (the bar stays below it); a short one shows the
  // box as laid out again.
  const int width = box->GetClientWidth(), height = box->GetClientHeight();
  box->m_strMessage = "Connecting to the group owner of the living room, please wait until it accepts the request...";
  box->m_bTimed = 0;
  box->Show();
  EXPECT_EQ(Cut(box->lblMessageText, box->lblMessageText->GetText()), "");
  EXPECT_GT(box->GetClientHeight(), height);
  EXPECT_EQ(box->GetClientWidth(), width);
  EXPECT_TRUE(Inside(box->lblMessageText, box));
  EXPECT_TRUE(Inside(box->ImgProgressBar, box));
  EXPECT_GE(box->ImgProgressBar->GetTop(), box->lblMessageText->GetTop() + box->lblMessageText->GetHeight());
  box->Close();
  box->m_strMessage = t.STR_WIFIDIRECT_CONNECT_WAIT;
  box->Show();
  EXPECT_EQ(box->GetClientHeight(), height);
  EXPECT_EQ(box->lblMessageText->GetHeight(), 30);
  box->Close();
}

}  // namespace
