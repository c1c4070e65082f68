// The client adapter's timed events of a scenario: the adapter is pulled out and plugged in
// again, and its hardware radio switch is flipped, at given times after the client library
// was started (VOWL_Initial).  Each happens once per run of the world.
#include <algorithm>

#include "world.h"
#include "worldini.h"

namespace vosim {

namespace {

constexpr long kMaxEventMs = 86400000;  // a day

uint32_t* ClientEventTime(Scenario& s, const std::string& key) {
  return key == "removeadapterms"  ? &s.removeAdapterMs
         : key == "returnadapterms" ? &s.returnAdapterMs
         : key == "hwradiooffms"    ? &s.hwRadioOffMs
         : key == "hwradioonms"     ? &s.hwRadioOnMs
                                    : nullptr;
}

// The adapter the events act on: the selected one, else the first.
Adapter* EventAdapter(World& w) {
  if (w.scenario.adapters.empty()) return nullptr;
  const size_t i = w.selectedAdapter >= 0 && (size_t)w.selectedAdapter < w.scenario.adapters.size()
                       ? (size_t)w.selectedAdapter : 0;
  return &w.scenario.adapters[i];
}

bool Due(World& w, uint32_t at, bool& done) {
  if (at == 0 || done || w.Now() < w.clientRun.startedAt + at) return false;
  done = true;
  return true;
}

}  // namespace

bool SetClientWorldKey(Scenario& s, const std::string& key, const std::string& value, bool& good) {
  if (key == "wifidirectconcurrentlink") {
    good = ParseBool(value, s.concurrentKeepsLink);
    return true;
  }
  if (key == "ssostatus") {
    // "<state word>,<mode text>": the text is up to 15 printable characters without a comma.
    const size_t comma = value.find(',');
    long word = 0;
    const std::string text = comma == std::string::npos ? "" : value.substr(comma + 1);
    good = comma != std::string::npos && ParseInt(value.substr(0, comma), word) && word >= 0 &&
           word <= 0xFFFFFFFFL && text.size() <= 15 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F && c != ','; });
    if (good) {
      s.ssoStatusWord = (uint32_t)word;
      s.ssoStatusText = text;
    }
    return true;
  }
  uint32_t* at = ClientEventTime(s, key);
  if (!at) return false;
  long v = 0;
  good = ParseInt(value, v) && v >= 0 && v <= kMaxEventMs;
  if (good) *at = (uint32_t)v;
  return true;
}

bool CheckClientEvents(const Scenario& s, std::string& error) {
  // The second of each pair undoes the first: it needs the first, and comes after it.
  if (s.returnAdapterMs && (!s.removeAdapterMs || s.returnAdapterMs <= s.removeAdapterMs)) {
    error = "ReturnAdapterMs must come after RemoveAdapterMs";
    return false;
  }
  if (s.hwRadioOnMs && (!s.hwRadioOffMs || s.hwRadioOnMs <= s.hwRadioOffMs)) {
    error = "HwRadioOnMs must come after HwRadioOffMs";
    return false;
  }
  return true;
}

void ClientEventsStart(World& w) {
  if (w.clientRun.started) return;
  w.clientRun.started = true;
  w.clientRun.startedAt = w.Now();
  // Each event happens at its time whether or not an export is called then.
  for (uint32_t at : {w.scenario.removeAdapterMs, w.scenario.returnAdapterMs, w.scenario.hwRadioOffMs,
                      w.scenario.hwRadioOnMs})
    if (at != 0)
      w.Schedule(at, [&w] {
        std::lock_guard<std::recursive_mutex> g(w.mu);
        w.Pump();
      });
}

void ClientEventsPump(World& w) {
  if (!w.clientRun.started) return;
  World::ClientRun& r = w.clientRun;
  const Scenario& s = w.scenario;
  if (Due(w, s.removeAdapterMs, r.removed)) {
    if (Adapter* a = EventAdapter(w)) {
      const bool selected = a == w.Selected();
      a->present = false;
      if (selected) w.Disconnect(true);
      Debug("adapter removed: " + a->description);
    }
  }
  if (Due(w, s.returnAdapterMs, r.returned)) {
    if (Adapter* a = EventAdapter(w); a && !a->present) {
      a->present = true;
      Debug("adapter back: " + a->description);
      w.Post(MSG_INTERFACE_ARRIVAL);
    }
  }
  const bool off = Due(w, s.hwRadioOffMs, r.radioOff);
  const bool on = Due(w, s.hwRadioOnMs, r.radioOn);
  if (off != on) SetHardwareRadio(w, on);
}

void SetHardwareRadio(World& w, bool on) {
  if (w.hwRadio == on) return;
  w.hwRadio = on;
  Debug(on ? "hardware radio switch on" : "hardware radio switch off");
  // The link drops with the radio, and comes back as the system makes it again.
  w.Pump();
  w.Post(on ? MSG_TURN_ON_RADIO : MSG_TURN_OFF_RADIO);
  if (on) w.StationBack("radio on");
}

}  // namespace vosim
