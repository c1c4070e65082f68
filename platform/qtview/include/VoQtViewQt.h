// Qt-facing access to the view, for the tests and tools that work with widgets.
#pragma once

#include <QImage>
#include <QWidget>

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
// Tests: treat the desktop as having a notification area even when it has none.
void VoQtAssumeTray(bool assume);
