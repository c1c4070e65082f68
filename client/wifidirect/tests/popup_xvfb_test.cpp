// End to end under a virtual X server with a window manager:
//  - right-clicks on the own device of the Wi-Fi Direct map, each after a window that the
//    program closed itself (a message box answered by the program), open the device's menu,
//    which runs nothing: the user closes it with Escape each time;
//  - a click given while the program is busy, after the right-click and before the menu is on
//    the screen, lands where the menu's first item then shows: it chooses nothing, the menu
//    stays open until the user closes it;
//  - the right button held on the own device opens the menu, and dragged onto an item and
//    released there it chooses that item;
//  - a key held down since before the menu opened (its repeats) chooses nothing from it.
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "MessageBoxForm.h"
#include "wifidirect_xvfb_fixture.h"

namespace {

using VoXvfb::Clickable;
using VoXvfb::Shell;
using VoXvfb::SpinUntil;
using VoXvfb::Viewable;

// The page on the screen; every item of the own device's menu (all enabled) counts in ran_
// instead of doing its work, and the menu, once on the screen, is closed with Escape while
// closer_ runs (opened_ counts those menus).
class WiFiDirectPopupXvfbInner : public WiFiDirectOnScreen {
 protected:
  void OwnDeviceOnScreen() {
    Ready();
    ASSERT_NO_FATAL_FAILURE(ShowPage());
    own_ = VoQtWidget(Page()->ImgWiFiDirectOn);
    ASSERT_TRUE(SpinUntil([&] { return Clickable(own_); })) << "the own device cannot be clicked";
    TMenuItem* items = Page()->MyPopupMenu->GetItems();
    ASSERT_GT(items->GetCount(), 0);
    for (int i = 0; i < items->GetCount(); ++i) {
      items->GetItem(i)->SetEnabled(true);
      items->GetItem(i)->OnClick = [this](TObject*) { ++ran_; };
    }
    closer_.setInterval(30);
    QObject::connect(&closer_, &QTimer::timeout, [this] {
      if (!VoXvfb::MenuOnScreen()) return;
      closer_.stop();
      ++opened_;
      Shell("xdotool key Escape");
    });
  }
  QPoint OwnCentre() const { return own_->mapToGlobal(QPoint(own_->width() / 2, own_->height() / 2)); }

  QWidget* own_ = nullptr;
  int ran_ = 0;
  int opened_ = 0;
  QTimer closer_;
};

}  // namespace

TEST(WiFiDirectPopupXvfb, RightClicksOnTheMapRunNoMenuItemUntilOneIsChosen) {
  VoXvfb::RunInner("WiFiDirectPopupXvfbInner", "RightClicksOnTheMapRunNoMenuItemUntilOneIsChosen");
}

TEST_F(WiFiDirectPopupXvfbInner, RightClicksOnTheMapRunNoMenuItemUntilOneIsChosen) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  ASSERT_NO_FATAL_FAILURE(OwnDeviceOnScreen());
  VclTest::OnModal("TFormMessageBox", [](TForm* f) {
    SpinUntil([&] { return Viewable(VoQtWidget(f)); }, 5000);
    f->SetModalResult(mrOk);
  });
  const QPoint at = OwnCentre();
  const int rounds = 12;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("right-click " + std::to_string(round + 1));
    ShowMessageBox("The scan has ended.", 0);
    ASSERT_TRUE(SpinUntil([&] { return !QApplication::activeModalWidget() && Clickable(own_); }));
    const int before = opened_;
    closer_.start();
    Shell("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 3");
    SpinUntil([&] { return opened_ > before && !QApplication::activePopupWidget(); }, 5000);
    closer_.stop();
    EXPECT_EQ(ran_, 0) << "a menu item ran without being chosen";
    if (ran_) break;
  }
  EXPECT_GE(opened_, rounds - 2) << "the menu seldom opened";
  VclTest::OnModal("TFormMessageBox", nullptr);
}

TEST(WiFiDirectPopupXvfb, AClickGivenBeforeTheMenuIsOnTheScreenChoosesNothing) {
  VoXvfb::RunInner("WiFiDirectPopupXvfbInner", "AClickGivenBeforeTheMenuIsOnTheScreenChoosesNothing");
}

TEST_F(WiFiDirectPopupXvfbInner, AClickGivenBeforeTheMenuIsOnTheScreenChoosesNothing) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  ASSERT_NO_FATAL_FAILURE(OwnDeviceOnScreen());
  closer_.start();
  // The program handles no event while xdotool runs: the right-click and the left click after
  // it wait in the queue, as they do behind a busy program.  The menu opens with its corner at
  // the pointer; the left click lands inside its first item.
  const QPoint at = OwnCentre();
  Shell("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 3 mousemove " +
        std::to_string(at.x() + 30) + " " + std::to_string(at.y() + 10) + " click 1");
  SpinUntil([&] { return ran_ > 0 || (opened_ > 0 && !QApplication::activePopupWidget()); }, 8000);
  closer_.stop();
  EXPECT_EQ(ran_, 0) << "a click given before the menu was on the screen ran an item";
  EXPECT_EQ(opened_, 1) << "the menu did not stay open for the user";
}

TEST(WiFiDirectPopupXvfb, PressDragReleaseChoosesTheItemUnderThePointer) {
  VoXvfb::RunInner("WiFiDirectPopupXvfbInner", "PressDragReleaseChoosesTheItemUnderThePointer");
}

// The right button pressed on the own device opens its menu at once, as menus on this desktop
// do; held and dragged onto an item, it shows that item, and its release there chooses it.
TEST_F(WiFiDirectPopupXvfbInner, PressDragReleaseChoosesTheItemUnderThePointer) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  ASSERT_NO_FATAL_FAILURE(OwnDeviceOnScreen());
  TMenuItem* items = Page()->MyPopupMenu->GetItems();
  std::vector<std::string> chosen;
  for (int i = 0; i < items->GetCount(); ++i) {
    TMenuItem* item = items->GetItem(i);
    item->OnClick = [&chosen, item](TObject*) {
      std::string caption = item->ShownCaption();
      caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
      chosen.push_back(caption);
    };
  }
  bool openWhileHeld = false;
  std::string target, highlighted;
  QTimer drag;
  drag.setInterval(30);
  QObject::connect(&drag, &QTimer::timeout, [&] {
    QMenu* menu = VoXvfb::MenuOnScreen();
    if (!menu) return;
    drag.stop();
    openWhileHeld = QGuiApplication::mouseButtons() & Qt::RightButton;
    // The last item: away from where the menu opened.
    QAction* last = nullptr;
    for (QAction* a : menu->actions())
      if (!a->isSeparator() && a->isEnabled()) last = a;
    if (!last) return;
    target = last->text().remove('&').toStdString();
    const QPoint at = menu->mapToGlobal(menu->actionGeometry(last).center());
    Shell("xdotool mousemove " + std::to_string(at.x() - 10) + " " + std::to_string(at.y()) + " sleep 0.1 mousemove " +
          std::to_string(at.x()) + " " + std::to_string(at.y()));
    SpinUntil([&] { return menu->activeAction() == last; }, 3000);
    if (menu->activeAction()) highlighted = menu->activeAction()->text().remove('&').toStdString();
    Shell("xdotool mouseup 3");
  });
  drag.start();
  const QPoint at = OwnCentre();
  Shell("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " mousedown 3");
  SpinUntil([&] { return !chosen.empty(); }, 8000);
  drag.stop();
  if (QApplication::activePopupWidget()) Shell("xdotool key Escape");
  Shell("xdotool mouseup 3");
  EXPECT_TRUE(openWhileHeld) << "the menu did not open on the press";
  ASSERT_FALSE(target.empty()) << "the menu never showed";
  EXPECT_EQ(highlighted, target) << "the item under the pointer is not shown as chosen";
  EXPECT_EQ(chosen, std::vector<std::string>{target});
}

TEST(WiFiDirectPopupXvfb, AKeyHeldSinceBeforeTheMenuOpenedChoosesNothing) {
  VoXvfb::RunInner("WiFiDirectPopupXvfbInner", "AKeyHeldSinceBeforeTheMenuOpenedChoosesNothing");
}

// Return goes down and stays down (the keyboard repeats it every 40 ms); the right button
// pressed on the own device opens its menu meanwhile.  The repeats choose nothing from it: the
// menu stays open until the user closes it.
TEST_F(WiFiDirectPopupXvfbInner, AKeyHeldSinceBeforeTheMenuOpenedChoosesNothing) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  ASSERT_NO_FATAL_FAILURE(OwnDeviceOnScreen());
  // The menu runs a loop of its own: it is watched from there, and once it has been on the
  // screen for 1.5 s under the repeats, the key goes up and the user closes the menu.
  bool shown = false, stayed = false;
  QElapsedTimer since;
  QTimer watch;
  watch.setInterval(30);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!VoXvfb::MenuOnScreen()) return;
    if (!shown) {
      shown = true;
      since.start();
      return;
    }
    if (since.elapsed() < 1500) return;
    watch.stop();
    stayed = ran_ == 0;
    Shell("xdotool keyup Return key Escape");
  });
  watch.start();
  Shell("xdotool keydown Return");
  SpinUntil([] { return false; }, 1000);
  const QPoint at = OwnCentre();
  Shell("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 3");
  SpinUntil([&] { return ran_ > 0 || (shown && !QApplication::activePopupWidget()); }, 8000);
  watch.stop();
  Shell("xdotool keyup Return");
  if (QApplication::activePopupWidget()) Shell("xdotool key Escape");
  EXPECT_EQ(ran_, 0) << "a held key chose from the menu";
  EXPECT_TRUE(shown) << "the menu did not show";
  EXPECT_TRUE(stayed) << "the menu did not stay open under the held key";
}

int main(int argc, char** argv) { return VoXvfb::Main(argc, argv); }
