// The desktop's one plane of coordinates and Qt's logical coordinates of each monitor.
#include <QGuiApplication>
#include <QScreen>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "QtViewInternal.h"

namespace voqt {

namespace {
QRect DeviceRect(const MonitorPlace& m) {
  if (!m.device.isEmpty()) return m.device;
  return QRect(m.logical.topLeft(), QSize(static_cast<int>(std::lround(m.logical.width() * m.ratio)),
                                          static_cast<int>(std::lround(m.logical.height() * m.ratio))));
}

// The monitor's work area in device pixels.  Qt has each edge as the logical pixel nearest to
// it: at a fractional scale that may stand for more than one device edge, and the one on the
// inner side is taken (a monitor's own origin is its device origin).
// Where the X server has the monitor, its far edges are the work area's where Qt has them
// the same.
QRect DeviceArea(const MonitorPlace& m) {
  const QRect& a = m.available;
  const QPoint o = m.logical.topLeft();
  const double r = m.ratio;
  const auto nearEdge = [r](int e) { return e == 0 ? 0 : static_cast<int>(std::floor((e + 0.5) * r)); };
  const auto farEdge = [r](int e) { return static_cast<int>(std::ceil((e - 0.5) * r)); };
  const auto exact = [r](int e) { return static_cast<int>(std::lround(e * r)); };
  const bool whole = r == std::floor(r);
  const int left = whole ? exact(a.left() - o.x()) : nearEdge(a.left() - o.x());
  const int top = whole ? exact(a.top() - o.y()) : nearEdge(a.top() - o.y());
  int right = whole ? exact(a.left() + a.width() - o.x()) : farEdge(a.left() + a.width() - o.x());
  int bottom = whole ? exact(a.top() + a.height() - o.y()) : farEdge(a.top() + a.height() - o.y());
  if (!m.device.isEmpty() && m.device.topLeft() == o) {
    if (a.left() + a.width() == m.logical.left() + m.logical.width()) right = m.device.width();
    if (a.top() + a.height() == m.logical.top() + m.logical.height()) bottom = m.device.height();
  }
  return QRect(o.x() + left, o.y() + top, std::max(0, right - left), std::max(0, bottom - top));
}

// The monitors in device pixels as the X server has them (RandR), empty off X or when it does
// not say.  Asked again only when Qt's monitors change.
std::vector<QRect> XMonitors(const std::vector<MonitorPlace>& qt) {
  struct Known {
    std::vector<QRect> logical;
    std::vector<qreal> ratios;
    std::vector<QRect> device;
  };
  static Known known;
  std::vector<QRect> logical;
  std::vector<qreal> ratios;
  for (const MonitorPlace& m : qt) logical.push_back(m.logical), ratios.push_back(m.ratio);
  if (!known.logical.empty() && logical == known.logical && ratios == known.ratios) return known.device;
  std::vector<QRect> device;
  xcb_connection_t* c = X11Connection();
  if (c && !xcb_connection_has_error(c)) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    if (ext && ext->present && it.rem) {
      xcb_randr_get_monitors_reply_t* r =
          xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, it.data->root, 1), nullptr);
      if (r) {
        for (auto i = xcb_randr_get_monitors_monitors_iterator(r); i.rem; xcb_randr_monitor_info_next(&i))
          device.emplace_back(i.data->x, i.data->y, i.data->width, i.data->height);
        free(r);
      }
    }
  }
  known = Known{logical, ratios, device};
  return device;
}

// The X server's monitor that Qt has as this one: the same origin, and Qt's logical size is
// its device size over the scale.
QRect DeviceOf(const MonitorPlace& m, const std::vector<QRect>& x) {
  for (const QRect& d : x)
    if (d.topLeft() == m.logical.topLeft() && qRound(d.width() / m.ratio) == m.logical.width() &&
        qRound(d.height() / m.ratio) == m.logical.height())
      return d;
  return {};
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
  for (const MonitorPlace& m : m_) {
    device_.push_back(DeviceRect(m));
    deviceArea_.push_back(DeviceArea(m));
  }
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
  if (std::any_of(list.begin(), list.end(), [](const MonitorPlace& m) { return m.ratio != std::floor(m.ratio); })) {
    const std::vector<QRect> x = XMonitors(list);
    for (MonitorPlace& m : list) m.device = DeviceOf(m, x);
  }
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

QPoint DesktopPlane::ToDesktop(const QPoint& logical, size_t monitor) const {
  return ToDesktop(QRect(logical, QSize(1, 1)), monitor).topLeft();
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
  // The logical pixels whose device pixels lie inside the device work area: near edges
  // rounded up, far edges down.
  const MonitorPlace& m = m_[i];
  const QRect d = deviceArea_[i];
  const QPoint o = m.logical.topLeft();
  const double r = m.ratio;
  const auto nearEdge = [r](int device) { return static_cast<int>(std::ceil(device / r - 1e-9)); };
  const auto farEdge = [r](int device) { return static_cast<int>(std::floor(device / r + 1e-9)); };
  const int left = nearEdge(d.left() - o.x()), top = nearEdge(d.top() - o.y());
  const int right = farEdge(d.left() + d.width() - o.x()), bottom = farEdge(d.top() + d.height() - o.y());
  const QRect r2 = ToDesktop(QRect(o.x() + left, o.y() + top, std::max(0, right - left), std::max(0, bottom - top)), i);
  return TRect(r2.left(), r2.top(), r2.left() + r2.width(), r2.top() + r2.height());
}

QRect DesktopPlane::DeviceWorkArea(size_t i) const { return deviceArea_[i]; }

size_t DesktopPlane::MonitorWithLogical(const QRect& geometry) const {
  for (size_t i = 0; i < m_.size(); ++i)
    if (m_[i].logical == geometry) return i;
  return m_.size();
}

size_t DesktopPlane::MonitorWithDevice(const QPoint& device) const {
  for (size_t i = 0; i < device_.size(); ++i)
    if (device_[i].contains(device)) return i;
  return m_.size();
}

size_t DesktopPlane::WorkAreaHolding(const TRect& r) const {
  for (size_t i = 0; i < m_.size(); ++i) {
    const TRect a = WorkArea(i);
    if (r.Left >= a.Left && r.Top >= a.Top && r.Right <= a.Right && r.Bottom <= a.Bottom) return i;
  }
  return m_.size();
}

}  // namespace voqt
