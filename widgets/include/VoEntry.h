// Pieces of the two programs' entry points.
#pragma once

#include <string>

#include "vcl.h"

// Inside a catch block: shows the exception being handled in the application's exception
// display; an exception that is not the class library's is shown as one with an empty
// message.
inline void VoShowCurrentException() {
  try {
    throw;
  } catch (Exception& e) {
    Application->ShowException(&e);
  } catch (...) {
    Exception e("");
    Application->ShowException(&e);
  }
}

#if __has_include("VoQtView.h")
#include "VoQtView.h"

// The process's main: the argument text is the program's arguments joined by single
// blanks; the windows are shown by the Qt view (Qt's offscreen platform without a display);
// the forms are destroyed after WinMain returns.
inline int VoProgramMain(int argc, char** argv, int(WINAPI* winMain)(HINSTANCE, HINSTANCE, LPSTR, int)) {
  std::string cmd;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) cmd += ' ';
    cmd += argv[i];
  }
  return VoQtMain(argc, argv, [&] {
    int result = winMain(nullptr, nullptr, cmd.data(), SW_SHOWNORMAL);
    Application->DestroyForms();
    return result;
  });
}
#endif
