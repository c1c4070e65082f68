// End to end under a virtual X server: the profile editor opened for a new profile appears
// as a real window showing the wireless page with the default name; a click on Cancel
// closes it and nothing is stored.  A press of the adapter's WPS button, at a time the
// scenario sets, opens the editor on its WPS connect page; the push-button run stores the
// access point's credential and the client connects with it.
//
// The test runs itself again under xvfb-run (the "inner" part, with the windows of the
// entry point on the simulated library); it is skipped when xvfb-run, xwininfo or xdotool
// is missing.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QWidget>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ProfileForm.h"
#include "VoQtViewQt.h"
#include "profileedit_fixture.h"

extern char** environ;

namespace {

std::string g_self;

bool OnPath(const std::string& name) {
  std::stringstream path(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
  for (std::string dir; std::getline(path, dir, ':');)
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

std::string Shell(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Whether a mapped top-level X window has exactly this caption.
bool XWindowShown(const std::string& caption) {
  const std::string tree = Shell("xwininfo -root -tree");
  const std::string needle = "\"" + caption + "\": (";
  for (size_t at = tree.find(needle); at != std::string::npos; at = tree.find(needle, at + 1)) {
    size_t line = tree.rfind('\n', at);
    line = line == std::string::npos ? 0 : line + 1;
    const std::string id = tree.substr(line, tree.find(' ', tree.find_first_not_of(' ', line)) - line);
    if (Shell("xwininfo -id " + id).find("IsViewable") != std::string::npos) return true;
  }
  return false;
}

// Runs Qt's loop and the class library's messages until cond holds (at most ms of real time).
bool SpinUntil(const std::function<bool()>& cond, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!cond() && t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    Application->ProcessMessages();
  }
  return cond();
}

// Runs one inner test in a process of its own under xvfb-run.
void RunInner(const std::string& test) {
  if (getenv("VO_XVFB_INNER")) GTEST_SKIP() << "inner run";
  if (!OnPath("xvfb-run") || !OnPath("xwininfo") || !OnPath("xdotool"))
    GTEST_SKIP() << "xvfb-run, xwininfo or xdotool is not installed; skipped";
  std::vector<std::string> args{"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", g_self,
                                "--gtest_filter=ProfileEditXvfbInner." + test};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  setenv("VO_XVFB_INNER", "1", 1);
  // No session bus on the virtual display: Qt's bus client (accessibility, desktop theme)
  // stays idle instead of starting threads whose memory outlives the run.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  setenv("QT_ACCESSIBILITY", "0", 1);
  // What the bus client still keeps when the run ends is Qt's own: the leak checker follows
  // the whole stack and leaves it aside.
  const std::string supp = "/tmp/vo-profileedit-lsan-" + std::to_string(getpid()) + ".supp";
  FILE* f = fopen(supp.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("leak:libQt6DBus.so\n", f);
  fclose(f);
  const std::string asan = std::string(getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "") + ":fast_unwind_on_malloc=0";
  setenv("ASAN_OPTIONS", asan.c_str(), 1);
  setenv("LSAN_OPTIONS", ("suppressions=" + supp).c_str(), 1);
  pid_t pid;
  const int rc = posix_spawnp(&pid, "xvfb-run", nullptr, nullptr, argv.data(), environ);
  unsetenv("VO_XVFB_INNER");
  ASSERT_EQ(rc, 0) << strerror(rc);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  unlink(supp.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the inner run failed (its output is above)";
}

}  // namespace

TEST(ProfileEditXvfb, NewProfileOpensOnTheWirelessPageAndCancelStoresNothing) { RunInner("Run"); }

TEST(ProfileEditXvfb, HardwareWpsButtonRunsPushButtonInTheEditorAndConnects) {
  RunInner("HardwareWpsButtonRunsPushButtonInTheEditorAndConnects");
}

// Every inner test presents its windows: the view drops its windows when a test's end resets
// the class library, and is the model's view again here.
class ProfileEditXvfbInner : public ProfileEditTest {
 protected:
  void SetUp() override {
    ProfileEditTest::SetUp();
    VoQtInstallView();
  }
};

TEST_F(ProfileEditXvfbInner, Run) {
  if (!getenv("VO_XVFB_INNER")) GTEST_SKIP() << "runs under xvfb-run only";
  Start();
  FillRepository();
  ClearLog();
  E()->m_bAddProfile = 1;
  E()->m_bEditProfile = 0;
  E()->NewProfile("PROF1", "1");
  FormProfile->m_bStartWPS = 0;
  E()->Show();
  ASSERT_TRUE(SpinUntil([] { return XWindowShown("Edit Profile"); })) << "no window \"Edit Profile\" on the screen";

  // The wireless page is the page shown, with the default name in its name edit.
  QWidget* wireless = VoQtWidget(E()->FrameProfileEditWireless);
  QWidget* security = VoQtWidget(E()->FrameProfileEditSecurity);
  auto* name = qobject_cast<QLineEdit*>(VoQtWidget(E()->FrameProfileEditWireless->editProfileName));
  ASSERT_TRUE(wireless && name);
  EXPECT_TRUE(SpinUntil([&] { return wireless->isVisible() && name->isVisible(); }));
  EXPECT_EQ(name->text().toStdString(), "PROF1");
  EXPECT_EQ(E()->pCurFrame, E()->FrameProfileEditWireless);
  EXPECT_TRUE(!security || !security->isVisible()) << "only the shown page is on the screen";
  EXPECT_FALSE(E()->BtnProfileBack->GetEnabled());
  if (const char* keep = getenv("VO_PROFILEEDIT_SHOT")) VoQtGrabForm(E()).save(keep);

  // The user types an SSID, then clicks Cancel on the screen.
  E()->FrameProfileEditWireless->cboxSSID->UserSetText("CorvaneHome");
  QWidget* cancel = VoQtWidget(E()->BtnProfileCancel);
  ASSERT_NE(cancel, nullptr);
  const QPoint at = cancel->mapToGlobal(QPoint(cancel->width() / 2, cancel->height() / 2));
  for (int i = 0; i < 10 && E()->GetVisible(); ++i) {
    Shell("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1");
    SpinUntil([&] { return !E()->GetVisible(); }, 1000);
  }
  EXPECT_FALSE(E()->GetVisible());
  EXPECT_TRUE(SpinUntil([] { return !XWindowShown("Edit Profile"); }));
  EXPECT_TRUE(CallsOf("VOWL_WriteProfile").empty());
  int count = -1;
  VOWLAPI.VOWL_ReadProfileList(nullptr, &count);
  EXPECT_EQ(count, 0);
}

TEST_F(ProfileEditXvfbInner, HardwareWpsButtonRunsPushButtonInTheEditorAndConnects) {
  if (!getenv("VO_XVFB_INNER")) GTEST_SKIP() << "runs under xvfb-run only";
  // The adapter's button is pressed 3 s into the run; one access point has its button pressed.
  Start(12, 4, "WpsButton=1\n[World]\nWpsButtonMs=3000\n");
  FormResource->UI_Str.STR_PROF = "PROF";
  FormResource->UI_Str.STR_PROF_DEFAULT = "PROF1";
  FillRepository();
  ClearLog();
  // The virtual clock moves with Qt's loop: the editor's button timer polls every second.
  auto tick = [this] {
    VoClock_Advance(100);
    Pump();
  };
  ASSERT_TRUE(SpinUntil([&] {
    tick();
    return E()->GetVisible() && E()->pCurFrame == E()->FrameProfileEditWPSConnect;
  })) << "the button press did not open the connect page";
  ASSERT_TRUE(SpinUntil([] { return XWindowShown("Edit Profile"); })) << "no window \"Edit Profile\" on the screen";
  QWidget* connect = VoQtWidget(E()->FrameProfileEditWPSConnect);
  ASSERT_NE(connect, nullptr);
  EXPECT_TRUE(SpinUntil([&] { return connect->isVisible(); }));
  EXPECT_TRUE(E()->TimerWPSStatus->GetEnabled());
  if (const char* keep = getenv("VO_WPS_SHOT")) VoQtGrabForm(E()).save(keep);

  // The run ends with the credential stored as the current profile and the editor closed.
  ASSERT_TRUE(SpinUntil([&] {
    tick();
    return !E()->GetVisible();
  })) << E()->FrameProfileEditWPSConnect->lblWPSStatus->GetText();
  EXPECT_TRUE(SpinUntil([] { return !XWindowShown("Edit Profile"); }));
  EXPECT_EQ(CallsOf("VOWL_CopyProfileToCurrentSetting").size(), 1u);
  auto link = [] {
    WLAN_STATUS st;
    memset(&st, 0, sizeof st);
    WLAN_STATUS_QUERY q;
    memset(&q, 0, sizeof q);
    q.sel[1] = 1;
    VOWLAPI.VOWL_QueryWLANStatus(&st, q);
    return st.status == VoStatus_Connected ? std::string(reinterpret_cast<const char*>(st.ssid), st.ssidLength) : "";
  };
  EXPECT_TRUE(SpinUntil([&] {
    tick();
    return link() == "CorvaneHome";
  })) << "linked to \"" << link() << "\"";
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  g_self = n > 0 ? std::string(buf, static_cast<size_t>(n)) : argv[0];
  if (!getenv("VO_XVFB_INNER")) return RUN_ALL_TESTS();
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  VoQtInstallView();
  const int result = RUN_ALL_TESTS();
  VoQtRemoveView();
  return result;
}
