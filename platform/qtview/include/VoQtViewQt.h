// Qt-facing access to the view, for the tests and tools that work with widgets.
#pragma once

#include <QImage>
#include <QWidget>

#include <string>

#include "VoQtView.h"
#include "windows.h"

class TControl;
class QSystemTrayIcon;

// The widget that shows a control (a form's window is built on demand), or null when the
// view is not installed (or is not the model's view now) or the control is not presented.
QWidget* VoQtWidget(TControl* control);
// A form as the user sees it; pixels outside its window region are transparent.
QImage VoQtGrabForm(TForm* form);
// The notification-area icon shown for a window's icon id, or null.
QSystemTrayIcon* VoQtTrayIcon(HWND wnd, UINT id);
// Tests: where the widget's control and its form are, as the model and the window system have
// them (which control a widget presents, its place on the screen by the model and by Qt, its
// size and whether it is enabled), for a message when a click on it did not do what it should.
std::string VoQtDescribe(QWidget* widget);
// Tests: the name of the control the widget presents (or of its nearest presenting parent).
std::string VoQtControlName(QWidget* widget);
// Tests: treat the desktop as having a notification area even when it has none.
void VoQtAssumeTray(bool assume);
