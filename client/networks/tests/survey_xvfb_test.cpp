// End to end under a virtual X server with a window manager (openbox when installed): the
// site survey is opened from the main window's button, a network is chosen with a click on
// its row, and the list is sorted by channel, by signal and by name from its popup menu
// (the right button on the chosen row, and the keyboard's menu key).  Each choice orders
// the rows on the screen and the chosen network stays selected, in the model and on the
// screen, across the sorts and across a rescan (the Rescan button) that refills the list.
#include <QAbstractItemView>
#include <QTableWidget>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "survey_fixture.h"
#include "timers_window_fixture.h"
#include "xvfb_inner.h"

namespace {

using VoXvfb::ChooseFromMenu;
using VoXvfb::Clickable;
using VoXvfb::ClickOnce;
using VoXvfb::SpinUntil;

class SurveyXvfbInner : public MainWindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wm_.Start()) << "openbox did not start";
    MainWindowTest::SetUp();
    VoQtInstallView();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    wm_.Stop();
  }
  VoXvfb::WindowManager wm_;

  // The list on the screen: the name cell of each row, and the selected rows' names.
  QTableWidget* Table() { return qobject_cast<QTableWidget*>(VoQtWidget(FormSiteSurvey->lvApList)); }
  std::vector<std::string> ShownOrder() {
    std::vector<std::string> out;
    QTableWidget* t = Table();
    for (int r = 0; t && r < t->rowCount(); ++r) out.push_back(t->item(r, 1) ? t->item(r, 1)->text().toStdString() : "");
    return out;
  }
  std::vector<std::string> ShownSelection() {
    std::vector<std::string> out;
    QTableWidget* t = Table();
    if (!t) return out;
    for (const QModelIndex& i : t->selectionModel()->selectedRows(1)) out.push_back(i.data().toString().toStdString());
    return out;
  }
  // The screen point in the middle of the name cell of the row showing this network.
  QPoint RowPoint(const std::string& name) {
    QTableWidget* t = Table();
    for (int r = 0; t && r < t->rowCount(); ++r)
      if (t->item(r, 1) && t->item(r, 1)->text().toStdString() == name) {
        t->scrollToItem(t->item(r, 1));
        return t->viewport()->mapToGlobal(t->visualItemRect(t->item(r, 1)).center());
      }
    return QPoint(-1, -1);
  }
  // The model's selected network.
  std::string Selected() {
    TListItem* row = FormSiteSurvey->lvApList->GetSelected();
    return row ? row->GetSubItems()->Get(0) : std::string("(none)");
  }
  // The virtual clock runs with Qt's loop: the survey's timers tick and its scans finish.
  void Tick() {
    VoClock_Advance(250);
    Pump();
  }
};

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
  return s;
}

}  // namespace

TEST(SurveyXvfb, TheSortMenuOrdersTheListAndTheChosenNetworkStaysSelected) {
  VoXvfb::RunInner("SurveyXvfbInner", "TheSortMenuOrdersTheListAndTheChosenNetworkStaysSelected");
}

TEST_F(SurveyXvfbInner, TheSortMenuOrdersTheListAndTheChosenNetworkStaysSelected) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  std::ofstream(std::filesystem::path(dir_) / "Languages" / "Lang_USA.ini", std::ios::app)
      << "STR_SORTED_BY_SSID=Sort by SSID\nSTR_SORTED_BY_CHANNEL=Sort by channel\n"
      << "STR_SORTED_BY_SIGNAL=Sort by signal\n";
  StartWith(WithNetworks(Scenario(1), kNetworks));
  ASSERT_EQ(FormSiteSurvey->ID_TRAY_CHANNEL->GetCaption(), "Sort by channel");
  // The start-up's delayed reconnection first.
  VoClock_Advance(4000);
  Pump();

  // The user opens the survey with the main window's button.
  FormMain->Show();
  QWidget* open = VoQtWidget(FormMain->BtnSiteSurvey);
  ASSERT_TRUE(SpinUntil([&] { return VoXvfb::Viewable(VoQtWidget(FormMain)) && Clickable(open); }))
      << "the main window's site-survey button cannot be clicked";
  ASSERT_TRUE(ClickOnce(open, [&] { return VoXvfb::Viewable(VoQtWidget(FormSiteSurvey)); }))
      << "the site survey did not open";
  // The survey scans on its own; the list shows the four networks by name.
  const std::vector<std::string> byName = {"AdHocPeer", "Backyard", "corvane lab", "CorvaneOpen"};
  ASSERT_TRUE(SpinUntil(
      [&] {
        Tick();
        return ShownOrder() == byName;
      },
      30000))
      << "the list shows: " << Join(ShownOrder());

  // The user chooses "corvane lab" with a click on its row.
  QWidget* list = VoQtWidget(FormSiteSurvey->lvApList);
  ASSERT_TRUE(SpinUntil([&] { return Clickable(list) || (Table() && Clickable(Table()->viewport())); }));
  for (int i = 0; i < 10 && Selected() != "corvane lab"; ++i) {
    const QPoint at = RowPoint("corvane lab");
    VoXvfb::Shell("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1");
    SpinUntil([&] { return Selected() == "corvane lab"; }, 2000);
  }
  ASSERT_EQ(Selected(), "corvane lab");
  EXPECT_EQ(FormSiteSurvey->lblMACAddress->GetText(), "00-1C-F0-10-00-02");

  // Each order from the popup menu: the right button on the chosen row, or the menu key with
  // the list focused.
  struct Case {
    const char* caption;
    bool menuKey;
    TMenuItem* item;
    std::vector<std::string> order;
  } cases[] = {
      {"Sort by channel", false, FormSiteSurvey->ID_TRAY_CHANNEL, {"CorvaneOpen", "AdHocPeer", "Backyard", "corvane lab"}},
      {"Sort by signal", true, FormSiteSurvey->ID_TRAY_SIGNAL, {"CorvaneOpen", "Backyard", "corvane lab", "AdHocPeer"}},
      {"Sort by SSID", false, FormSiteSurvey->ID_TRAY_SSID, byName},
  };
  QWidget* rescan = VoQtWidget(FormSiteSurvey->BtnSiteSurveyRescan);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    auto open = [&] {
      if (c.menuKey) {
        VoXvfb::Shell("xdotool key Menu");
        return;
      }
      const QPoint at = RowPoint("corvane lab");
      VoXvfb::Shell("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 3");
    };
    ASSERT_TRUE(ChooseFromMenu(open, c.caption, [&] { return ShownOrder() == c.order; }))
        << "the list shows: " << Join(ShownOrder());
    EXPECT_TRUE(c.item->GetChecked());
    EXPECT_EQ(Selected(), "corvane lab");
    EXPECT_EQ(ShownSelection(), std::vector<std::string>{"corvane lab"}) << "the screen selects another row";
    EXPECT_EQ(FormSiteSurvey->lblMACAddress->GetText(), "00-1C-F0-10-00-02");
    // A rescan the user starts refills the list when it completes: the order and the choice
    // stay.
    ClearLog();
    ASSERT_TRUE(SpinUntil([&] { return Clickable(rescan); })) << "the Rescan button cannot be clicked";
    ASSERT_TRUE(ClickOnce(rescan, [&] { return !CallsOf("VOWL_SiteSurveyScan").empty(); })) << "no rescan";
    ASSERT_TRUE(SpinUntil(
        [&] {
          Tick();
          return FormSiteSurvey->m_bRescan == 0 && !CallsOf("VOWL_SiteSurveyQuery").empty();
        },
        30000))
        << "the rescan never refilled the list";
    EXPECT_TRUE(SpinUntil([&] { return ShownOrder() == c.order; })) << "after the rescan: " << Join(ShownOrder());
    EXPECT_EQ(Selected(), "corvane lab") << "after the rescan";
    EXPECT_EQ(ShownSelection(), std::vector<std::string>{"corvane lab"}) << "after the rescan";
  }
}

int main(int argc, char** argv) { return VoXvfb::Main(argc, argv); }
