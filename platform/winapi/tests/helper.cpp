// Helper program for the multi-process tests.
//   window <class> <caption> <readyfile> <outfile>: publish a window, write readyfile, and
//       append "msg wparam lparam" to outfile for each message WM_USER+100; quit on WM_USER+101.
//   mutex <name> <readyfile>: create the named mutex, write "created" or "exists" to
//       readyfile, then wait to be killed.
//   post <class> <caption> <msg> <wparam>: find the window and post to it; exit 0 on success.
//   args <outfile> ...: write the arguments, one a line.
//   limit <outfile>: write the open-file soft limit it was started with.
//   as <uid> <mode> ...: run as that user (when started by root), then as <mode> ....
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "winapi_ext.h"
#include "windows.h"

static const char* g_out;

static void WriteFileText(const char* path, const std::string& text, const char* mode = "w") {
  FILE* f = fopen(path, mode);
  if (!f) return;
  fputs(text.c_str(), f);
  fclose(f);
}

static LRESULT Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_USER + 100) {
    WriteFileText(g_out, std::to_string(msg) + " " + std::to_string(w) + " " + std::to_string(l) + "\n", "a");
  } else if (msg == WM_USER + 101) {
    PostQuitMessage(0);
  }
  return 0;
}

int main(int argc, char** argv) {
  alarm(30);  // never outlive a broken test
  if (argc < 2) return 2;
  if (std::string(argv[1]) == "as" && argc > 3) {
    const uid_t uid = static_cast<uid_t>(atoi(argv[2]));
    if (geteuid() == 0 && (setgid(uid) != 0 || setuid(uid) != 0)) return 7;
    argv += 2;
    argc -= 2;
  }
  std::string mode = argv[1];
  if (mode == "window" && argc == 6) {
    g_out = argv[5];
    VoWindow_Create(argv[2], argv[3], nullptr, Proc, nullptr);
    WriteFileText(argv[4], "ready");
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0)) DispatchMessageA(&m);
    return 0;
  }
  if (mode == "mutex" && argc == 4) {
    HANDLE h = CreateMutexA(nullptr, FALSE, argv[2]);
    WriteFileText((std::string(argv[3]) + ".why").c_str(), VoRuntime_Refusal());
    WriteFileText(argv[3], !h ? "failed" : (GetLastError() == ERROR_ALREADY_EXISTS ? "exists" : "created"));
    for (;;) pause();
  }
  if (mode == "post" && argc == 6) {
    HWND h = FindWindowA(argv[2], argv[3]);
    if (!h) return 3;
    return PostMessageA(h, static_cast<UINT>(atoi(argv[4])), static_cast<WPARAM>(atoi(argv[5])), 7) ? 0 : 4;
  }
  if (mode == "level" && argc == 3) {  // the trace level this program was given
    WriteFileText(argv[2], std::to_string(VoTrace_Level()));
    return 6;
  }
  if (mode == "limit" && argc == 3) {
    rlimit rl{};
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0) return 3;
    WriteFileText(argv[2], rl.rlim_cur == RLIM_INFINITY ? "unlimited" : std::to_string(rl.rlim_cur));
    return 7;
  }
  if (mode == "args" && argc >= 3) {
    std::string text;
    for (int i = 3; i < argc; ++i) text += std::string(argv[i]) + "\n";
    WriteFileText(argv[2], text);
    return 5;
  }
  return 2;
}
