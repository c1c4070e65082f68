// Looks at the X server's windows (their attributes, places and properties) from the
// end-to-end tests without starting a process for each look: one xcb connection per test
// process, opened at the first look, to the display DISPLAY names then, and opened again
// when DISPLAY changed or the connection broke (a test takes the X server away on purpose).
// A look with no server to ask answers as a missing window or property does; it never ends
// the process (a write to a gone server is kept from raising SIGPIPE).
//
// Input (pointer, keys, the window manager's acts) stays with xdotool.
#pragma once

#include <pthread.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace voxvfb::xlook {

// An xcb reply, freed with it.
template <class T>
class Reply {
 public:
  explicit Reply(T* r) : r_(r) {}
  ~Reply() { free(r_); }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  T* operator->() const { return r_; }
  T* get() const { return r_; }
  explicit operator bool() const { return r_ != nullptr; }

 private:
  T* r_;
};

class Link {
 public:
  // Runs look(connection, root) with the lock held and SIGPIPE held back; the connection is
  // nullptr when there is no server to reach.
  template <class F>
  static auto With(F look) {
    Link& l = The();
    std::lock_guard<std::mutex> lock(l.m_);
    sigset_t pipe, old;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    const bool pendingBefore = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    xcb_connection_t* c = l.Connection();
    auto result = look(c, l.root_);
    // A SIGPIPE the look raised (the server went while it wrote) is taken off again.
    sigpending(&pending);
    if (!pendingBefore && sigismember(&pending, SIGPIPE) == 1) {
      const timespec none{0, 0};
      sigtimedwait(&pipe, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return result;
  }

  // The atom of this name, XCB_ATOM_NONE when the server has none of it (then no window has
  // a property of that name).  Only inside With.
  static xcb_atom_t Atom(xcb_connection_t* c, const std::string& name) {
    Link& l = The();
    const auto at = l.atoms_.find(name);
    if (at != l.atoms_.end()) return at->second;
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(name.size()), name.c_str()), nullptr));
    if (!r || r->atom == XCB_ATOM_NONE) return XCB_ATOM_NONE;
    return l.atoms_[name] = r->atom;
  }

 private:
  static Link& The() {
    static Link* link = new Link;  // kept to the process's end: a look may come from a static's destructor
    return *link;
  }

  xcb_connection_t* Connection() {
    const char* d = getenv("DISPLAY");
    const std::string display = d ? d : "";
    if (c_ && (display != display_ || xcb_connection_has_error(c_))) {
      xcb_disconnect(c_);
      c_ = nullptr;
      atoms_.clear();
    }
    if (!c_ && !display.empty()) {
      int screen = 0;
      c_ = xcb_connect(display.c_str(), &screen);
      display_ = display;
      root_ = XCB_WINDOW_NONE;
      if (!xcb_connection_has_error(c_)) {
        xcb_screen_iterator_t s = xcb_setup_roots_iterator(xcb_get_setup(c_));
        for (int i = 0; i < screen && s.rem; ++i) xcb_screen_next(&s);
        if (s.rem) root_ = s.data->root;
      }
    }
    if (!c_ || xcb_connection_has_error(c_) || root_ == XCB_WINDOW_NONE) return nullptr;
    // Events come unasked (MappingNotify goes to every client): they are dropped.
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) free(e);
    return c_;
  }

  std::mutex m_;
  xcb_connection_t* c_ = nullptr;
  std::string display_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  std::map<std::string, xcb_atom_t> atoms_;
};

// The window's attributes and geometry as xwininfo has them: x, y its absolute upper-left
// corner (the outer corner of its border, on the root window), width and height its own,
// viewable whether its map state is IsViewable.  Nothing when the window does not exist or
// there is no server.
struct Place {
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;
};
inline std::optional<Place> PlaceOf(unsigned long id) {
  return Link::With([id](xcb_connection_t* c, xcb_window_t root) -> std::optional<Place> {
    if (!c) return std::nullopt;
    const auto w = static_cast<xcb_window_t>(id);
    // All three asked at once: the translation of (0, 0) less the border is xwininfo's
    // translation of (-border, -border).
    const xcb_get_window_attributes_cookie_t ac = xcb_get_window_attributes(c, w);
    const xcb_get_geometry_cookie_t gc = xcb_get_geometry(c, w);
    const xcb_translate_coordinates_cookie_t tc = xcb_translate_coordinates(c, w, root, 0, 0);
    Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(c, ac, nullptr));
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, gc, nullptr));
    Reply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(c, tc, nullptr));
    if (!a || !g || !t) return std::nullopt;
    Place p;
    p.x = t->dst_x - g->border_width;
    p.y = t->dst_y - g->border_width;
    p.width = g->width;
    p.height = g->height;
    p.viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
    return p;
  });
}

// The 32-bit values of a window's property (id 0: the root window's) and its type; nothing
// when the window or the property does not exist, or there is no server.
struct Property {
  xcb_atom_t type = XCB_ATOM_NONE;
  std::vector<uint32_t> values;
};
inline std::optional<Property> PropertyOf(unsigned long id, const std::string& name) {
  return Link::With([id, &name](xcb_connection_t* c, xcb_window_t root) -> std::optional<Property> {
    if (!c) return std::nullopt;
    const xcb_atom_t atom = Link::Atom(c, name);
    if (atom == XCB_ATOM_NONE) return std::nullopt;
    const xcb_window_t w = id ? static_cast<xcb_window_t>(id) : root;
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
    if (!r || r->type == XCB_ATOM_NONE) return std::nullopt;
    Property p;
    p.type = r->type;
    if (r->format == 32) {
      const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
      p.values.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
    }
    return p;
  });
}

// The windows inside this one (its children, theirs and so on); none when it does not exist
// or there is no server.
inline std::vector<unsigned long> Descendants(unsigned long id) {
  return Link::With([id](xcb_connection_t* c, xcb_window_t) {
    std::vector<unsigned long> out;
    if (!c) return out;
    std::vector<xcb_window_t> parents{static_cast<xcb_window_t>(id)};
    while (!parents.empty()) {
      std::vector<xcb_query_tree_cookie_t> asked;
      for (xcb_window_t w : parents) asked.push_back(xcb_query_tree(c, w));
      parents.clear();
      for (xcb_query_tree_cookie_t q : asked) {
        Reply<xcb_query_tree_reply_t> r(xcb_query_tree_reply(c, q, nullptr));
        if (!r) continue;
        const xcb_window_t* kids = xcb_query_tree_children(r.get());
        for (int i = 0; i < xcb_query_tree_children_length(r.get()); ++i) {
          out.push_back(kids[i]);
          parents.push_back(kids[i]);
        }
      }
    }
    return out;
  });
}

// Whether a property of 32-bit values holds this atom (the atoms of _NET_SUPPORTED, _NET_WM_STATE).
inline bool HoldsAtom(const std::optional<Property>& p, const std::string& atomName) {
  if (!p) return false;
  const xcb_atom_t atom = Link::With([&atomName](xcb_connection_t* c, xcb_window_t) {
    return c ? Link::Atom(c, atomName) : xcb_atom_t{XCB_ATOM_NONE};
  });
  if (atom == XCB_ATOM_NONE) return false;
  for (uint32_t v : p->values)
    if (v == atom) return true;
  return false;
}

}  // namespace voxvfb::xlook
