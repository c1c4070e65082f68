// End to end under a virtual X server with a window manager (openbox when installed): a TLS
// profile that checks its server against a chosen root authority is edited as a user does it.
// The profile window is opened from the main window's button, Edit is clicked, and Next is
// clicked on every page of the editor until it closes; the server-certificate page shows the
// profile's authority on the screen.  The profile exported before and after names the same
// authority and the same client certificate.
//
// The test runs itself again under xvfb-run (the "inner" part); it is skipped when xvfb-run,
// xwininfo or xdotool is missing.
#include <QComboBox>
#include <QWidget>

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>

#include "ProfileForm.h"
#include "dot1x_fixture.h"
#include "xvfb_inner.h"

namespace {

using VoXvfb::Clickable;
using VoXvfb::ClickOnce;
using VoXvfb::SpinUntil;

// The stored record an exported profile file holds (its "Profile=" line in hexadecimal).
WLANPROFILE Exported(const std::string& path) {
  std::ifstream f(path);
  std::stringstream text;
  text << f.rdbuf();
  WLANPROFILE p{};
  const std::string all = text.str();
  const size_t at = all.find("Profile=");
  if (at == std::string::npos) return p;
  const std::string hex = all.substr(at + 8, sizeof p * 2);
  if (hex.size() != sizeof p * 2) return p;
  auto* out = reinterpret_cast<unsigned char*>(&p);
  for (size_t i = 0; i < sizeof p; ++i) out[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  return p;
}

bool SameBlob(const KX_BLOB_KEY& a, const KX_BLOB_KEY& b) {
  return a.BlobLength == b.BlobLength && a.BlobLength <= sizeof a.BlobData &&
         memcmp(a.BlobData, b.BlobData, a.BlobLength) == 0;
}

class Dot1xXvfbInner : public Dot1xTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wm_.Start()) << "openbox did not start";
    Dot1xTest::SetUp();
    VoQtInstallView();
  }
  void TearDown() override {
    Dot1xTest::TearDown();
    wm_.Stop();
  }
  VoXvfb::WindowManager wm_;
};

}  // namespace

TEST(Dot1xXvfb, EditedTlsProfileKeepsItsServerAuthority) {
  VoXvfb::RunInner("Dot1xXvfbInner", "EditedTlsProfileKeepsItsServerAuthority");
}

TEST_F(Dot1xXvfbInner, EditedTlsProfileKeepsItsServerAuthority) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  StartWithCerts(12);
  FormResource->UI_Str.STR_PROF = "PROF";
  Store(TlsProfile("Corp", Thumbprint(ca_)));
  const std::string before = dir_ + "/before.prof", after = dir_ + "/after.prof";
  ASSERT_EQ(VOWLAPI.VOWL_ExportProfile("Corp", before.c_str(), nullptr), VOWL_ERROR_SUCCESS);

  // The profile window from the main window's button, then Edit (the one profile).
  FormMain->Show();
  QWidget* profiles = VoQtWidget(FormMain->BtnProfile);
  ASSERT_TRUE(SpinUntil([&] { return VoXvfb::Viewable(VoQtWidget(FormMain)) && Clickable(profiles); }))
      << "the main window's Profile button cannot be clicked";
  ASSERT_TRUE(ClickOnce(profiles, [&] { return VoXvfb::Viewable(VoQtWidget(FormProfile)); }))
      << "the profile window did not open";
  QWidget* edit = VoQtWidget(FormProfile->BtnProfileEdit);
  ASSERT_TRUE(SpinUntil([&] { return Clickable(edit); })) << "Edit cannot be clicked";
  ASSERT_TRUE(ClickOnce(edit, [&] { return VoXvfb::Viewable(VoQtWidget(E())); })) << "the editor did not open";

  // The user drags the editor elsewhere first (the window manager moves it).
  const QPoint was = VoQtWidget(E())->window()->pos();
  VoXvfb::Shell("xdotool search --name '^Edit Profile$' windowmove 200 150");
  EXPECT_TRUE(SpinUntil([&] { return VoQtWidget(E())->window()->pos() != was; }, 5000)) << "the editor did not move";

  // Next on every page until the editor closes; the server page shows the authority.
  QWidget* next = VoQtWidget(E()->BtnProfileNext);
  auto* caList = qobject_cast<QComboBox*>(VoQtWidget(E()->FrameProfileEditServerCert->cBoxServerCert));
  ASSERT_NE(caList, nullptr);
  bool serverPageSeen = false;
  for (int page = 0; page < 12 && E()->GetVisible(); ++page) {
    TFrame* shown = E()->pCurFrame;
    ASSERT_TRUE(SpinUntil([&] { return Clickable(next); })) << "Next cannot be clicked on " << shown->GetName();
    if (shown == E()->FrameProfileEditServerCert) {
      serverPageSeen = true;
      EXPECT_TRUE(SpinUntil([&] { return caList->isVisible() && caList->currentText() == "Corvane Test CA"; }))
          << "the list shows \"" << caList->currentText().toStdString() << "\"";
    }
    ASSERT_TRUE(ClickOnce(next, [&] { return E()->pCurFrame != shown || !E()->GetVisible() || !messages_.empty(); }))
        << "Next did not leave " << shown->GetName();
    ASSERT_TRUE(messages_.empty()) << messages_.front();
  }
  EXPECT_TRUE(serverPageSeen);
  ASSERT_FALSE(E()->GetVisible()) << "the editor is still open on " << E()->pCurFrame->GetName();
  EXPECT_TRUE(SpinUntil([&] { return !VoXvfb::Viewable(VoQtWidget(E())); }));

  ASSERT_EQ(VOWLAPI.VOWL_ExportProfile("Corp", after.c_str(), nullptr), VOWL_ERROR_SUCCESS);
  const WLANPROFILE old = Exported(before), now = Exported(after);
  ASSERT_EQ(old.CA_cert.BlobLength, 20u);
  EXPECT_TRUE(SameBlob(old.CA_cert, now.CA_cert)) << "the authority's blob is " << now.CA_cert.BlobLength << " bytes now";
  EXPECT_TRUE(SameBlob(old.user_cert, now.user_cert));
  EXPECT_EQ(now.bServerCert, 1u);
}

int main(int argc, char** argv) { return VoXvfb::Main(argc, argv); }
