// The tray's ways in, taken by the main window where the desktop has no notification area.
#include "VoTrayReach.h"

#include "VoDebug.h"
#include "vcl_view.h"

// A null main installs neither handler. Both handlers keep working after this returns: showMenu,
// bringUp and the raw main pointer are captured for as long as the handlers stay installed.
void VoReachTrayWithoutNotificationArea(TForm* main, std::function<void(int, int)> showMenu,
                                        std::function<void()> bringUp) {
  if (!main) return;
  // A right-click opens the tray menu at the click point only while the desktop has no
  // notification area. Otherwise handled is left unchanged, so the window's ordinary popup
  // behaviour goes on.
  main->OnContextPopup = [showMenu](TObject*, TPoint at, bool& handled) {
    if (VclNotificationArea()) return;
    handled = true;
    DebugPrint(3, "%s no notification area: the tray menu opens from the main window\n", VoDebug_ProgramTag());
    if (showMenu) showMenu(at.X, at.Y);
  };
  Application->OnNotificationAreaChange = [main, bringUp](TObject*) {
    // This fires only when the area is gone and the window is hidden. Without bringUp the program
    // would then have no visible way in.
    if (VclNotificationArea() || main->GetVisible()) return;
    DebugPrint(3, "%s the notification area went while the main window was hidden behind its icon: it is brought up\n",
               VoDebug_ProgramTag());
    if (bringUp) bringUp();
  };
}
