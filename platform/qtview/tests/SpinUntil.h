// The view's tests: runs Qt's loop until a condition holds or ms of real time have passed
// (the view runs on the real clock; every wait ends as soon as its condition holds).
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

inline bool SpinUntil(const std::function<bool()>& cond, int ms = 2000) {
  QElapsedTimer t;
  t.start();
  while (!cond() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return cond();
}
