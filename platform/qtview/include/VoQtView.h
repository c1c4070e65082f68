// The programs' windows as real windows on the desktop (Qt 6).  This header does not
// include Qt; a program's entry point needs nothing else:
//
//   int main(int argc, char** argv) {
//     return VoQtMain(argc, argv, [&] {
//       int result = WinMain(nullptr, nullptr, cmd.data(), SW_SHOWNORMAL);
//       Application->DestroyForms();
//       return result;
//     });
//   }
//
// Application->Run() and every ShowModal then run inside Qt's event loop on the real clock;
// Application->Terminate() (or SIGTERM, SIGINT, SIGHUP) ends the program cleanly.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TForm;

// Creates the QApplication (on Qt's "offscreen" platform when there is no display), puts
// the view into the class library, runs winMain, takes the view out again and returns
// winMain's result.  Exceptions from winMain are shown with the application's exception box
// and give 1.
//
// Window snapshots (tools/snap): with VO_QT_SNAP_FORMS set to a comma-separated list of
// form class names or component names ("TFormMain,FormAbout"), the program shows each of
// those forms once its message loop has run VO_QT_SNAP_DELAY_MS milliseconds (default
// 1500), writes it as "<dir>/<class name>.png" into VO_QT_SNAP_DIR (default the current
// directory), prints one line "snap: <form> <file>" per picture (or "snap: <form> missing")
// on standard output and ends the program.
//
// `ahead`, when given, is work the program wants done before its first window and off its
// own thread (reading its texts): the thread that reads the font configuration while the
// application object is made runs it first.
int VoQtMain(int argc, char** argv, const std::function<int()>& winMain, std::function<void()> ahead = {});

// The Qt platform the programs run on, given QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY
// (null or empty when unset): null leaves Qt's choice (the user's QT_QPA_PLATFORM, or a
// Wayland session without an X server), "xcb" wherever an X server is reachable (on a
// Wayland desktop too, whose X server keeps the windows' shapes, places and docking),
// "offscreen" without any display.  On a Wayland desktop xAnswers, when given, tells whether
// DISPLAY's server answers.  VoQtMain sets it.
const char* VoQtChoosePlatform(const char* platform, const char* display, const char* wayland,
                               const std::function<bool()>& xAnswers = {});

// For tests and tools that make their own QApplication: called before it is made, the
// process's end waits (briefly, once the application object has gone) until the threads Qt
// started have left, so that none keeps Qt's record of it for good.  VoQtMain does it.
void VoQtAwaitQtThreadsAtExit();

// For tests and tools that make their own QApplication.  Installing again after the class
// library dropped the view (a reset between tests) makes the view the model's view again;
// when dropped, the view has let go of every window it showed.
void VoQtInstallView();
void VoQtRemoveView();
bool VoQtViewInstalled();

// Renders a form (its window is built and laid out when it was never shown) into a PNG
// file: what the user sees of it, with the parts outside its window region transparent.
// False with a reason in error when the form cannot be rendered or the file not written.
bool VoQtSaveFormPng(TForm* form, const std::string& path, std::string* error = nullptr);

// What a form's controls show, as text (format in QtSnapText.cpp), and the same written to a
// file (a snapshot writes it beside the picture as "<class name>.txt").
std::string VoQtFormText(TForm* form);
bool VoQtSaveFormText(TForm* form, const std::string& path, std::string* error = nullptr);

// What a user would see wrong in a form's display (format in QtSnapCheck.cpp: texts that do
// not fit, labels running into their neighbours, disabled controls that look enabled, "&&"
// shown), and the same written to a file (a snapshot with VO_QT_SNAP_CHECK=1 writes it beside
// the picture as "<class name>.check").  The form's window is built when it has none.
std::string VoQtFormCheck(TForm* form);
bool VoQtSaveFormCheck(TForm* form, const std::string& path, std::string* error = nullptr);

// The forms named in a snapshot list, by class name or component name (case ignored);
// "@main" names the program's main window (TFormMain, else the application's main form).
std::vector<TForm*> VoQtFindForms(const std::string& names, std::vector<std::string>* missing = nullptr);
