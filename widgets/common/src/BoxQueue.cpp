#include "VoBoxQueue.h"

#include <utility>

#include "VoDebug.h"

namespace {

// Runs its work when the scope ends, however it ends (a box or an action that throws).
template <class F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ~ScopeExit() { f_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F f_;
};

// How often a box that waits for a closing modal window looks again.
constexpr unsigned kRetryMs = 50;

}  // namespace

bool ModalRunEnding() {
  // Only the innermost run holds a box opened now: an outer run told to close ends after the
  // runs above it, and a box opened meanwhile goes with those.
  const TForm* f = Application ? Application->InnermostModalForm() : nullptr;
  return f && f->GetModalResult() != mrNone;
}

int TBoxQueue::ModalLevel() { return Application ? Application->ModalLevel() : 0; }

bool TBoxQueue::InSection() const { return !sections_.empty() && sections_.back() >= ModalLevel(); }

void TBoxQueue::EnterSection() { sections_.push_back(ModalLevel()); }

TBoxQueue::TBoxQueue(const char* program, ShowFn show, BusyFn busy)
    : program_(program), show_(std::move(show)), busy_(std::move(busy)) {}

TBoxQueue::~TBoxQueue() { Attach(nullptr); }

void TBoxQueue::Attach(TWinControl* window) {
  if (window_ == window) return;
  if (retry_) {
    retry_->SetEnabled(false);
    retry_->OnTimer = nullptr;
    if (window_) delete retry_;  // owned by the window that goes
    retry_ = nullptr;
  }
  window_ = window;
  posted_ = false;
  if (!window_) return;
  window_->AddMessageHandler(WM_VO_SHOW_WAITING_BOXES, [this](TMessage&) {
    posted_ = false;
    ShowWaiting();
  });
  retry_ = new TTimer(window_);
  retry_->SetEnabled(false);
  retry_->SetInterval(kRetryMs);
  retry_->OnTimer = [this](TObject*) {
    retry_->SetEnabled(false);
    ShowWaiting();
  };
}

bool TBoxQueue::Free() const { return !onScreen_ && !(busy_ && busy_()) && !ModalRunEnding(); }

void TBoxQueue::Clear() {
  if (!waiting_.empty()) DebugPrint(3, "%s %zu waiting message boxes dropped\n", program_, waiting_.size());
  waiting_.clear();
  posted_ = false;
  if (retry_) retry_->SetEnabled(false);
}

int TBoxQueue::Run(const Box& box, bool okCancel) {
  onScreen_ = box;
  int answer = 0;
  // The box on screen is forgotten however its run ends, and the texts told while it was
  // open follow it.
  {
    ScopeExit reset([this] {
      onScreen_.reset();
      if (window_) PostShowWaiting();
    });
    answer = show_(box.text, box.caption, box.kind, okCancel);
  }
  if (!window_) PostShowWaiting();
  return answer;
}

int TBoxQueue::Show(const String& text, bool okCancel, int kind, const String& caption) {
  const Box box{text, caption, kind};
  if (!InSection() && Free()) return Run(box, okCancel);
  // A question needs its answer now: it is asked over a modal window on its way out (as it
  // always was); a box on screen and a box-free section keep it from being asked.
  if (okCancel && !InSection() && !onScreen_ && !(busy_ && busy_())) return Run(box, okCancel);
  if (okCancel) {
    DebugPrint(1, "%s a question while %s is not asked: %s\n", program_,
               InSection() ? "work that others wait on runs" : "another box is open", text.c_str());
    return 0;
  }
  Post(text, kind, caption);
  return 0;
}

void TBoxQueue::Post(const String& text, int kind, const String& caption) {
  const Box box{text, caption, kind};
  if (onScreen_ && *onScreen_ == box) return;
  for (const Box& w : waiting_)
    if (w == box) return;
  waiting_.push_back(box);
  if (!InSection() && !posted_ && Free()) {
    ShowWaiting();
    return;
  }
  DebugPrint(3, "%s message box waits: %s\n", program_, text.c_str());
  PostShowWaiting();
}

void TBoxQueue::LeaveSection() {
  if (sections_.empty()) return;
  sections_.pop_back();
  if (!InSection()) PostShowWaiting();
}

void TBoxQueue::PostShowWaiting() {
  if (waiting_.empty()) return;
  if (!window_) {
    // Nothing to post to: the texts follow at once where the box is free.
    if (!InSection()) ShowWaiting();
    return;
  }
  if (posted_) return;
  if (PostMessageA(window_->GetHandle(), WM_VO_SHOW_WAITING_BOXES, 0, 0)) posted_ = true;
}

void TBoxQueue::Retry() {
  if (retry_) retry_->SetEnabled(true);
}

void TBoxQueue::ShowWaiting() {
  while (!waiting_.empty() && !InSection()) {
    if (!Free()) {
      // A box on screen posts again when it closes; a modal window on its way out is waited
      // for (its run returns at the loop's next turn).
      if (!onScreen_ && ModalRunEnding()) Retry();
      return;
    }
    Box next = std::move(waiting_.front());
    waiting_.pop_front();
    Run(next, false);
  }
}
