// The desktop's one plane of coordinates and Qt's logical coordinates of each monitor.
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "QtViewInternal.h"

namespace voqt {

namespace {
QRect DeviceRect(const MonitorPlace& m) {
  return QRect(m.logical.topLeft(), QSize(static_cast<int>(std::lround(m.logical.width() * m.ratio)),
                                          static_cast<int>(std::lround(m.logical.height() * m.ratio))));
}

// The index of the rectangle that holds p, else of the nearest one.
template <typename Rect, typename Point>
size_t HolderOrNearest(const std::vector<Rect>& rects, const Point& p) {
  size_t best = 0;
  double bestGap = -1;
  for (size_t i = 0; i < rects.size(); ++i) {
    const Rect& r = rects[i];
    const double gx = std::max({0.0, double(r.left()) - p.x(), p.x() - (double(r.left()) + r.width())});
    const double gy = std::max({0.0, double(r.top()) - p.y(), p.y() - (double(r.top()) + r.height())});
    const double gap = std::max(gx, gy);
    if (p.x() >= r.left() && p.x() < double(r.left()) + r.width() && p.y() >= r.top() &&
        p.y() < double(r.top()) + r.height())
      return i;
    if (bestGap < 0 || gap < bestGap) best = i, bestGap = gap;
  }
  return best;
}
}  // namespace

DesktopPlane::DesktopPlane(std::vector<MonitorPlace> monitors) : m_(std::move(monitors)) {
  if (m_.empty()) m_.push_back(MonitorPlace{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), 1});
  for (MonitorPlace& m : m_)
    if (!(m.ratio > 0)) m.ratio = 1;
  for (const MonitorPlace& m : m_) device_.push_back(DeviceRect(m));
  for (bool vertical : {false, true}) {
    Axis& a = vertical ? rows_ : columns_;
    for (const QRect& d : device_) {
      a.cuts.push_back(vertical ? d.top() : d.left());
      a.cuts.push_back(vertical ? d.top() + d.height() : d.left() + d.width());
    }
    std::sort(a.cuts.begin(), a.cuts.end());
    a.cuts.erase(std::unique(a.cuts.begin(), a.cuts.end()), a.cuts.end());
    // Each stretch between two cuts has the scale of the first monitor (the primary first)
    // that spans it; one that none spans keeps the scale before it.
    double last = m_.front().ratio;
    for (size_t i = 0; i + 1 < a.cuts.size(); ++i) {
      double r = 0;
      for (size_t k = 0; k < m_.size() && r == 0; ++k) {
        const int from = vertical ? device_[k].top() : device_[k].left();
        const int to = from + (vertical ? device_[k].height() : device_[k].width());
        if (from <= a.cuts[i] && a.cuts[i + 1] <= to) r = m_[k].ratio;
      }
      a.ratios.push_back(r == 0 ? last : r);
      last = a.ratios.back();
    }
    if (a.ratios.empty()) a.ratios.push_back(last);
  }
  for (size_t i = 0; i < m_.size(); ++i) {
    origin_.push_back(QPoint(static_cast<int>(std::lround(Along(columns_, device_[i].left()))),
                             static_cast<int>(std::lround(Along(rows_, device_[i].top())))));
    desktop_.push_back(QRect(origin_[i], m_[i].logical.size()));
  }
}

double DesktopPlane::Along(const Axis& a, double device) {
  // Device pixels over the scale of each stretch they pass, from the first cut (which lies at
  // its device coordinate over the first stretch's scale).
  double at = a.cuts.front(), plane = a.cuts.front() / a.ratios.front();
  if (device <= at) return plane + (device - at) / a.ratios.front();
  for (size_t i = 0; i < a.ratios.size() && i + 1 < a.cuts.size(); ++i) {
    const double end = a.cuts[i + 1];
    if (device <= end) return plane + (device - at) / a.ratios[i];
    plane += (end - at) / a.ratios[i];
    at = end;
  }
  return plane + (device - at) / a.ratios.back();
}

DesktopPlane DesktopPlane::Current() {
  std::vector<MonitorPlace> list;
  QScreen* primary = QGuiApplication::primaryScreen();
  const auto place = [](QScreen* s) { return MonitorPlace{s->geometry(), s->availableGeometry(), s->devicePixelRatio()}; };
  if (primary) list.push_back(place(primary));
  for (QScreen* s : QGuiApplication::screens())
    if (s != primary) list.push_back(place(s));
  return DesktopPlane(std::move(list));
}

size_t DesktopPlane::OfLogical(const QPointF& p) const {
  std::vector<QRectF> rects;
  for (const MonitorPlace& m : m_) rects.push_back(QRectF(m.logical));
  return HolderOrNearest(rects, p);
}

QPoint DesktopPlane::ToDesktop(const QPointF& logical) const {
  const size_t i = OfLogical(logical);
  const QPointF d = QPointF(origin_[i]) + (logical - QPointF(m_[i].logical.topLeft()));
  return QPoint(static_cast<int>(std::floor(d.x())), static_cast<int>(std::floor(d.y())));
}

QPoint DesktopPlane::FromDesktop(const QPoint& desktop) const {
  const size_t i = HolderOrNearest(desktop_, QPointF(desktop));
  return m_[i].logical.topLeft() + (desktop - origin_[i]);
}

QPoint DesktopPlane::ToDevice(const QPointF& logical) const {
  const size_t i = OfLogical(logical);
  const QPointF d = QPointF(m_[i].logical.topLeft()) + (logical - QPointF(m_[i].logical.topLeft())) * m_[i].ratio;
  return QPoint(static_cast<int>(std::lround(d.x())), static_cast<int>(std::lround(d.y())));
}

QPointF DesktopPlane::FromDevice(const QPoint& device) const {
  const size_t i = HolderOrNearest(device_, QPointF(device));
  return QPointF(m_[i].logical.topLeft()) + QPointF(device - m_[i].logical.topLeft()) / m_[i].ratio;
}

QRect DesktopPlane::ToDesktop(const QRect& logical, size_t monitor) const {
  const MonitorPlace& m = m_[std::min(monitor, m_.size() - 1)];
  const QPoint o = origin_[std::min(monitor, m_.size() - 1)];
  return QRect(o + (logical.topLeft() - m.logical.topLeft()), logical.size());
}

TRect DesktopPlane::Bounds(size_t i) const {
  const QRect r = desktop_[i];
  return TRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

TRect DesktopPlane::WorkArea(size_t i) const {
  const MonitorPlace& m = m_[i];
  QRect a = m.available;
  if (m.ratio != std::floor(m.ratio)) {
    // At a fractional scale Qt rounds the work area's device pixels to logical ones either
    // way, and a window's place and size each to device pixels: a window against a far edge
    // rounded outwards would reach a device pixel beyond it (and the window manager would
    // push it back in, out of line with the window it is docked to).  The work area keeps
    // the logical pixels whose device pixels surely lie inside it, whichever way Qt rounded.
    const double r = m.ratio;
    const QPoint o = m.logical.topLeft();
    const auto nearEdge = [r](int e) { return static_cast<int>(std::ceil(std::floor((e + 0.5) * r) / r)); };
    const auto farEdge = [r](int e) { return static_cast<int>(std::floor(std::ceil((e - 0.5) * r) / r)); };
    const int left = nearEdge(a.left() - o.x()), top = nearEdge(a.top() - o.y());
    const int right = farEdge(a.left() + a.width() - o.x()), bottom = farEdge(a.top() + a.height() - o.y());
    a = QRect(o.x() + left, o.y() + top, std::max(0, right - left), std::max(0, bottom - top));
  }
  const QRect r = ToDesktop(a, i);
  return TRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

}  // namespace voqt
