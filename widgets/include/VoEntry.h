// Pieces of the two programs' entry points.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "VoFileLimit.h"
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
// First the open-file limit is raised to what the system allows; a program that still has
// too few descriptors free says so on standard error (and in a box where the toolkit can still
// show one) and ends with 1.  `ahead` is work done off the program's thread before its first
// window (VoQtMain).
inline int VoProgramMain(int argc, char** argv, int(WINAPI* winMain)(HINSTANCE, HINSTANCE, LPSTR, int),
                         std::function<void()> ahead = {}) {
  const VoFileLimit files = VoRaiseFileLimit(kVoDescriptorsToRun);
  std::string name = argc > 0 && argv[0] ? argv[0] : "";
  name.erase(0, name.rfind('/') + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
  const std::string refusal = VoFileLimitRefusal(files, name.c_str());
  if (!refusal.empty()) {
    fprintf(stderr, "%s\n", refusal.c_str());
    if (files.free >= kVoDescriptorsForABox)
      VoQtMain(argc, argv, [&] { return MessageBoxA(nullptr, refusal.c_str(), name.c_str(), MB_OK | MB_ICONSTOP); });
    return 1;
  }
  std::string cmd;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) cmd += ' ';
    cmd += argv[i];
  }
  return VoQtMain(
      argc, argv,
      [&] {
        int result = winMain(nullptr, nullptr, cmd.data(), SW_SHOWNORMAL);
        Application->DestroyForms();
        return result;
      },
      std::move(ahead));
}
#endif
