// The platform's message queue and timers, pumped inside Qt's event loop on the real clock.
//
// A message posted from any thread (or a timer set) calls the queue's wake handler, which
// asks for one queued pump on the user-interface thread.  A pump handles the waiting
// messages and due timers through the application (so OnMessage and the exception rules
// hold), ends the loops whose condition holds, and arms one Qt timer for the next platform
// timer.  Modal forms and Application->Run each run a QEventLoop of their own.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdarg>
#include <cstdio>

#include "QtViewInternal.h"
#include "winapi_ext.h"

namespace voqt {

namespace {
// The line "[qtview] ..." to the debugger channel, kept when level is in force (any level
// below 0: always).
void Write(int level, const char* fmt, va_list ap) {
  if (level >= 0 && level > VoTrace_Level()) return;
  char buf[512];
  int n = snprintf(buf, sizeof buf, "[qtview] ");
  vsnprintf(buf + n, sizeof buf - n, fmt, ap);
  OutputDebugStringA(buf);
}
}  // namespace

void Log(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  Write(3, fmt, ap);
  va_end(ap);
}
void LogAt(int level, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  Write(level, fmt, ap);
  va_end(ap);
}
void Warn(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  Write(-1, fmt, ap);
  va_end(ap);
}

namespace {
// What the application's loop does with an exception that reaches it.
void Report(Exception* e) {
  try {
    if (Application->OnException) Application->OnException(Application, e);
    else Application->ShowException(e);
  } catch (...) {
    Warn("an exception escaped the exception handler\n");
  }
}
}  // namespace

void Guard(const std::function<void()>& fn) {
  try {
    fn();
  } catch (Exception& e) {
    Report(&e);
  } catch (std::exception& e) {
    Exception ex(e.what());
    Report(&ex);
  } catch (...) {
    Exception ex("Unknown exception");
    Report(&ex);
  }
  if (View* v = View::Instance())
    if (v->loop()) v->loop()->RequestPump();
}

Loop::Loop() {
  ctx_ = new QObject;
  timer_ = new QTimer(ctx_);
  timer_->setSingleShot(true);
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_, &QTimer::timeout, ctx_, [this] { Pump(); });
  VoQueue_SetWakeHandler(&Loop::Wake, this);
}

Loop::~Loop() {
  VoQueue_SetWakeHandler(nullptr, nullptr);
  QObject* ctx;
  {
    std::lock_guard<std::mutex> lk(m_);
    ctx = ctx_;
    ctx_ = nullptr;
  }
  delete ctx;
}

void Loop::Wake(void* self) { static_cast<Loop*>(self)->RequestPump(); }

void Loop::RequestPump() {
  if (pending_.exchange(true)) return;
  std::lock_guard<std::mutex> lk(m_);
  if (!ctx_) return;
  QMetaObject::invokeMethod(ctx_, [this] { Pump(); }, Qt::QueuedConnection);
}

// A loop's condition may act when it holds (a modal form's OnClose runs then), so it is
// asked no more once it held.
bool Loop::Finished(Running& r) {
  if (r.exited) return true;
  bool done = false;
  try {
    done = (*r.done)();
  } catch (...) {
    done = true;
  }
  if (done) {
    r.exited = true;
    r.loop->exit(0);
  }
  return done;
}

void Loop::Pump() {
  pending_ = false;
  // A long run of messages yields to Qt now and then, so that painting and input go on.
  for (int n = 0; n < 200; ++n) {
    if (!running_.empty() && Finished(running_.back())) break;
    bool handled = false;
    try {
      handled = Application->ProcessMessage();
    } catch (...) {
      Guard([] { throw; });
      handled = true;
    }
    if (!handled) break;
    if (n == 199) RequestPump();
  }
  CheckLoops();
  ScheduleTimer();
}

void Loop::CheckLoops() {
  // Innermost first: an outer loop ends only after the loops inside it.
  for (size_t i = running_.size(); i-- > 0;) Finished(running_[i]);
}

void Loop::ScheduleTimer() {
  DWORD ms = VoQueue_MsUntilNextTimer();
  if (ms == INFINITE) {
    timer_->stop();
    return;
  }
  if (ms == 0) {
    RequestPump();
    return;
  }
  timer_->start(static_cast<int>(std::min<DWORD>(ms, 0x7FFFFFFF)));
}

bool Loop::Run(const std::function<bool()>& done) {
  if (!QCoreApplication::instance()) return false;
  QEventLoop loop;
  running_.push_back(Running{&loop, &done, false});
  RequestPump();
  if (!Finished(running_.back())) loop.exec();
  for (auto it = running_.begin(); it != running_.end(); ++it)
    if (it->loop == &loop) {
      running_.erase(it);
      break;
    }
  // The loop outside may have been told to end meanwhile.
  RequestPump();
  return true;
}

}  // namespace voqt
