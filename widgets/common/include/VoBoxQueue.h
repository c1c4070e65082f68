// TBoxQueue: one queue for all the message boxes of a program.  A box opens at once when the
// program's box is free; a text told while a box is on screen (or inside a box-free section,
// or while a modal window is on its way out) waits and is shown from the message loop once
// the box is free again, in the order told.  A text (with its picture) equal to one that
// waits or to the one on screen is told once; one that was shown and closed is shown again
// when it is told again.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "vcl.h"

// Posted to the queue's window: shows the texts that wait.
constexpr UINT WM_VO_SHOW_WAITING_BOXES = WM_USER + 300;

class TBoxQueue {
 public:
  // Shows one box modally and returns its answer.  kind is the program's picture (or box
  // style); caption the box's title where the program gives one.
  using ShowFn = std::function<int(const String& text, const String& caption, int kind, bool okCancel)>;
  // True while the program's box is on screen some other way.
  using BusyFn = std::function<bool()>;

  TBoxQueue(const char* program, ShowFn show, BusyFn busy = nullptr);
  ~TBoxQueue();
  TBoxQueue(const TBoxQueue&) = delete;
  TBoxQueue& operator=(const TBoxQueue&) = delete;

  // The window whose message loop shows the waiting texts (null: none; the texts that wait
  // then follow the box on screen when it closes).  A window that goes detaches itself.
  void Attach(TWinControl* window);
  TWinControl* Window() const { return window_; }

  // Shows text at once when the box is free and no box-free section is open, and returns the
  // answer.  Otherwise a text with OK only waits and 0 is returned; a question (okCancel) is
  // asked unless a box is on screen or a section is open, where it is not asked and gives 0.
  int Show(const String& text, bool okCancel, int kind = 0, const String& caption = String());
  // Tells text with OK only where nothing waits on the box: at once when the box is free and
  // no box-free section is open, else it waits.
  void Post(const String& text, int kind = 0, const String& caption = String());

  // Box-free sections: work that others wait on (nested, on the user-interface thread).  A
  // section holds the boxes of its own modal level only: a modal window opened inside it runs
  // a loop of its own, where the user answers, and its boxes show at once over it.
  void EnterSection();
  void LeaveSection();
  bool InSection() const;

  // A box of this queue is on screen.
  bool OnScreen() const { return onScreen_.has_value(); }
  size_t WaitingCount() const { return waiting_.size(); }
  // Forgets the texts that wait (the box goes, or what they tell has gone stale: the adapter
  // went).
  void Clear();

  // Shows the texts that wait while the box is free (what the posted message runs).
  void ShowWaiting();

 private:
  struct Box {
    String text, caption;
    int kind = 0;
    bool operator==(const Box& o) const { return text == o.text && kind == o.kind && caption == o.caption; }
  };
  bool Free() const;
  int Run(const Box& box, bool okCancel);
  void PostShowWaiting();
  void Retry();
  static int ModalLevel();

  const char* program_;
  ShowFn show_;
  BusyFn busy_;
  TWinControl* window_ = nullptr;
  TTimer* retry_ = nullptr;
  std::deque<Box> waiting_;
  std::optional<Box> onScreen_;
  // The modal level each open section was entered at, innermost last.
  std::vector<int> sections_;
  bool posted_ = false;
};

// A modal window has been told to close and its run has not returned yet: a box opened now
// would run inside that run and go with its window.
bool ModalRunEnding();
