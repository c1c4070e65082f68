// What a program's tray icon offers stays within reach on a desktop without a notification
// area (both programs' main windows).
#pragma once

#include <functional>

#include "vcl.h"

// Wires the main window of a program that keeps an icon in the notification area:
//  - where the desktop has none, a right-click on the window, or the keyboard's menu key over
//    it, opens the tray's menu (ShowMenu, at that screen point); where it has one, nothing
//    changes: the window has no menu of its own;
//  - when the notification area goes away while the window is hidden behind the icon,
//    BringUp runs: the program's own way back, as a second start takes it (it shows the window
//    where that is right, as a hidden start does).
void VoReachTrayWithoutNotificationArea(TForm* Main, std::function<void(int X, int Y)> ShowMenu,
                                        std::function<void()> BringUp);
