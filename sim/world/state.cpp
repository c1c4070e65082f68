// Persistence: what the library stores (Stored) in its state file in the state directory,
// read and written whole and merged with what other processes of the user stored meanwhile.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "blockack.h"
#include "hex.h"
#include "hostednet.h"
#include "lasting.h"
#include "winapi_ext.h"
#include "world.h"
#include "worldini.h"

namespace vosim {

bool WriteFileAtomic(const std::string& path, const std::string& data, std::string& error) {
  // Through a temporary file of its own name, made exclusively beside the target; a link at
  // the target is replaced, not written through.
  if (VoFile_WriteWhole(path, data, 0600, VOFILE_FORCE_MODE)) return true;
  error = "cannot write " + path + ": " + strerror(errno);
  return false;
}

bool UsableStateDir(std::string& dir, std::string& why) { return VoStateDir(&dir, &why); }

namespace {

const char kStateFile[] = "vowlapi.state";

}  // namespace
void DefaultStored(Stored& s) {
  s = Stored();
  s.advance.CountryRegion = 1;
  s.advance.CountryRegionABand = 7;
  s.advance.WirelessMode = PHY_11ABGN_MIXED;
  s.advance.TransmitSetting.PhyMode = PHY_11ABGN_MIXED;
  s.advance.TransmitSetting.MCS = 33;
  s.advance.TransmitSetting.TRANSNO = 2;
  s.advance.BGProtection = 0;
  s.advance.TXBurst = 0;
  s.extAp.dwMaxClients = 20;
  s.extAp.dwOption = 1;
  s.wmm.bWMMEnable = 1;
}

void FreshStored(Stored& s, const Scenario& scenario) {
  DefaultStored(s);
  s.profiles = scenario.profiles;
  s.activeProfile = scenario.activeProfile;
  s.p2pProfiles = scenario.p2pProfiles;
  s.p2pActiveProfile = scenario.p2pActiveProfile;
  for (const Peer& p : scenario.peers)
    if (p.persistentGroup) s.p2pPersistent.push_back(p.mac);
}

std::string StateDir() {
  std::string d;
  VoStateDir(&d);
  return d;
}
namespace {

// The stored state as the file holds it: one line a value, in a fixed order.
std::string StateText(const Stored& st) {
  // Built in one string: the records' hexadecimal text is most of it.
  std::string text;
  text.reserve(4096 + 2 * (sizeof st.advance + sizeof st.wpsMode + sizeof st.wpsProfile +
                           sizeof st.extAp + sizeof st.wmm + sizeof st.mfp + sizeof st.sso +
                           st.profiles.size() * (sizeof(WLANPROFILE) + 16)));
  auto line = [&](const char* key, const std::string& value) {
    text += key;
    text += '=';
    text += value;
    text += '\n';
  };
  auto hex = [&](const char* key, const void* p, size_t n) {
    text += key;
    text += '=';
    HexAppend(text, p, n);
    text += '\n';
  };
  text += "[State]\nVersion=1\n";
  line("RadioSW", st.radioSw ? "1" : "0");
  line("OpMode", std::to_string(st.opMode));
  hex("ActiveProfile", st.activeProfile.data(), st.activeProfile.size());
  hex("Advance", &st.advance, sizeof st.advance);
  line("CCX2", std::to_string(st.ccx2));
  line("WPSFlag", st.wpsFlag ? "1" : "0");
  line("WiFiDirectFlag", st.wifiDirectFlag ? "1" : "0");
  hex("WPSMode", &st.wpsMode, sizeof st.wpsMode);
  hex("WPSProfile", &st.wpsProfile, sizeof st.wpsProfile);
  hex("ExtAP", &st.extAp, sizeof st.extAp);
  line("PSMode", std::to_string(st.psMode));
  hex("WMM", &st.wmm, sizeof st.wmm);
  hex("MFP", &st.mfp, sizeof st.mfp);
  hex("SSO", &st.sso, sizeof st.sso);
  for (auto& p : st.profiles) hex("Profile", &p, sizeof p);
  for (auto& v : PacStateValues(st)) line("PACList", v);
  text += ApStateLines(st);
  text += BaStateLines(st);
  text += HostedStateLines(st);
  for (auto& v : P2pStateLines(st)) {
    text += v;
    text += '\n';
  }
  for (auto& kv : st.otherKeys) line(kv.first.c_str(), kv.second);
  return text;
}

// One "key=value" line of a state text, in order.
using StateLines = std::vector<std::pair<std::string, std::string>>;
StateLines SplitStateText(const std::string& text) {
  StateLines out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t eq = line.find('=');
    if (eq != std::string::npos) out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return out;
}

std::vector<std::string> ValuesOf(const StateLines& lines, const std::string& key) {
  std::vector<std::string> v;
  for (const auto& kv : lines)
    if (kv.first == key) v.push_back(kv.second);
  return v;
}

// The values of one key that both this process (ours, from base) and another one (disk, from
// base) changed: the other's list with what this process removed taken out and what it
// added put in after the value it follows in ours.
std::vector<std::string> MergeValues(const std::vector<std::string>& base, const std::vector<std::string>& ours,
                                     const std::vector<std::string>& disk) {
  std::vector<std::string> removed = base, added;
  std::vector<size_t> addedAt;
  for (size_t i = 0; i < ours.size(); ++i) {
    auto it = std::find(removed.begin(), removed.end(), ours[i]);
    if (it != removed.end()) {
      removed.erase(it);  // in both: kept
    } else {
      added.push_back(ours[i]);
      addedAt.push_back(i);
    }
  }
  std::vector<std::string> out = disk;
  for (const auto& r : removed)
    if (auto it = std::find(out.begin(), out.end(), r); it != out.end()) out.erase(it);
  for (size_t k = 0; k < added.size(); ++k) {
    const size_t i = addedAt[k];
    auto pos = out.begin();
    if (i > 0) {
      auto anchor = std::find(out.begin(), out.end(), ours[i - 1]);
      pos = anchor == out.end() ? out.end() : anchor + 1;
    }
    out.insert(pos, added[k]);
  }
  return out;
}

// The keys of two state texts, each once, in the order they first come (a's, then b's).
std::vector<std::string> KeysOf(const StateLines& a, const StateLines& b) {
  std::vector<std::string> keys;
  for (const auto* lines : {&a, &b})
    for (const auto& kv : *lines)
      if (std::find(keys.begin(), keys.end(), kv.first) == keys.end()) keys.push_back(kv.first);
  return keys;
}

// Three-way merge of state texts: base is what this process last read or wrote, ours what it
// holds now, disk what the file holds now (another process wrote it meanwhile).  A key this
// process left alone takes the file's values, a key only this process changed takes its own;
// a key both changed merges their lists of values.
std::string MergeStateText(const std::string& baseText, const std::string& oursText, const std::string& diskText) {
  const StateLines base = SplitStateText(baseText), ours = SplitStateText(oursText), disk = SplitStateText(diskText);
  const std::vector<std::string> keys = KeysOf(ours, disk);
  std::string out = "[State]\n";
  for (const auto& key : keys) {
    const auto b = ValuesOf(base, key), o = ValuesOf(ours, key), d = ValuesOf(disk, key);
    const auto merged = o == b ? d : (d == b ? o : MergeValues(b, o, d));
    for (const auto& v : merged) out += key + "=" + v + "\n";
  }
  return out;
}

// A profile name that this process and another one both added (or changed) stays once: as
// this process holds it.  Profiles of one name that the file or this process already held
// side by side are no such pair: each stays.
void KeepOneProfileEachName(Stored& merged, const Stored& ours, const Stored& disk) {
  auto name = [](const WLANPROFILE& p) { return std::string(p.strProfileName); };
  std::vector<WLANPROFILE> kept;
  for (const WLANPROFILE& p : merged.profiles) {
    auto same = [&](const WLANPROFILE& q) { return name(q) == name(p); };
    auto at = std::find_if(kept.begin(), kept.end(), same);
    const long held = std::max(std::count_if(disk.profiles.begin(), disk.profiles.end(), same),
                               std::count_if(ours.profiles.begin(), ours.profiles.end(), same));
    if (at == kept.end() || std::count_if(kept.begin(), kept.end(), same) < held) {
      kept.push_back(p);
      continue;
    }
    auto mine = std::find_if(ours.profiles.begin(), ours.profiles.end(), same);
    if (mine != ours.profiles.end() && memcmp(&*mine, &p, sizeof p) == 0) *at = p;
  }
  merged.profiles = std::move(kept);
}

// Where a state file's end lies inside a line (it was cut short): the number of that line,
// else 0.  Every file written ends with a line end and holds its header at least, so an empty
// file was cut short too.
int CutLine(const std::string& text) {
  if (text.empty()) return 1;
  if (text.back() == '\n' || text.back() == '\r') return 0;
  int line = 1;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++line;
  return line;
}

// The whole lines of a text cut short: up to its last line end.
std::string WholeLines(const std::string& text) {
  const size_t at = text.find_last_of("\r\n");
  return at == std::string::npos ? std::string() : text.substr(0, at + 1);
}

// What a file cut short is taken to hold (as StateText writes it): the state its whole lines
// give, and what it lacks as unknown, never as another process's deletions.  A key that none
// of its whole lines holds has the values of base (what this process last read or wrote),
// and the key of its last whole line, whose values may go on past the cut, keeps those of
// base's values that it lacks too.
std::string CutStateText(const std::string& whole, const std::string& baseText) {
  Stored s;
  DamagedLines damaged;
  ReadStateText(whole, s, damaged, false);
  std::vector<std::string> present;
  std::string lastKey;
  // Only the lines that read count: a damaged line gives its key nothing.
  ForEachLineView(whole, [&](std::string_view raw, int n, size_t, size_t) {
    for (const DamagedLine& d : damaged)
      if (d.line == n) return;
    const std::string_view l = TrimView(raw);
    const size_t eq = l.find('=');
    if (l.empty() || l[0] == ';' || l[0] == '#' || l[0] == '[' || eq == std::string_view::npos) return;
    lastKey = LowerView(TrimView(l.substr(0, eq)));
    if (std::find(present.begin(), present.end(), lastKey) == present.end()) present.push_back(lastKey);
  });
  const StateLines disk = SplitStateText(StateText(s)), base = SplitStateText(baseText);
  const std::vector<std::string> keys = KeysOf(disk, base);
  std::string out = "[State]\n";
  for (const auto& key : keys) {
    const std::string lower = LowerView(key);
    const bool held = std::find(present.begin(), present.end(), lower) != present.end();
    std::vector<std::string> values = held ? ValuesOf(disk, key) : ValuesOf(base, key);
    if (held && lower == lastKey)
      for (const auto& v : ValuesOf(base, key))
        if (std::find(values.begin(), values.end(), v) == values.end()) values.push_back(v);
    for (const auto& v : values) out += key + "=" + v + "\n";
  }
  return out;
}

}  // namespace

namespace {

DamagedLines StateDamage(const std::string& text) {
  Stored s;
  DamagedLines damaged;
  ReadStateText(text, s, damaged);
  return damaged;
}

int64_t MtimeNs(const struct stat& s) { return (int64_t)s.st_mtim.tv_sec * 1000000000 + s.st_mtim.tv_nsec; }

}  // namespace

const std::string& World::BaseText() {
  if (baseState) {
    baseText = StateText(*baseState);
    baseState.reset();
  }
  return baseText;
}

void World::SetBase(std::string text) {
  baseText = std::move(text);
  baseState.reset();
}

void World::SetBase(const Stored& state) {
  baseText.clear();
  baseState = state;
}

std::string World::StateFileText(const std::string& text) const {
  // The lines kept in the file come first: none of them stands over a value in force (the
  // last line of a key given twice is the one read), and the state's own header follows them.
  std::string out;
  for (const std::string& l : unkeptState) out += l + "\n";
  return out + text;
}

bool World::SavedTextIs(const std::string& text) const {
  if (savedText.size() != StateFileSize(text)) return false;
  size_t at = 0;
  for (const std::string& l : unkeptState) {
    if (savedText.compare(at, l.size(), l) != 0 || savedText[at + l.size()] != '\n') return false;
    at += l.size() + 1;
  }
  return savedText.compare(at, std::string::npos, text) == 0;
}

size_t World::StateFileSize(const std::string& text) const {
  size_t size = text.size();
  for (const std::string& l : unkeptState) size += l.size() + 1;
  return size;
}

bool World::SetAsideCut(const std::string& path, uint64_t dev, uint64_t ino, const std::string& text) {
  const std::string where =
      text.empty() ? "it is empty" : "it ends inside line " + std::to_string(CutLine(text));
  unkeptState.clear();
  char keptAs[4352] = "";
  if (VoStore_SetAsideFile(path.c_str(), dev, ino, keptAs, sizeof keptAs)) {
    SetError(path + " was cut short (" + where + "); the settings this program holds are stored anew, it was kept as " +
             keptAs);
    TellUser("The stored settings of the simulated adapter were cut short (" + where +
             "): what was after the cut is unknown, not deleted; the settings this program holds are stored anew, "
             "with every whole line the file still held. It was kept as " + keptAs + ".");
    return true;
  }
  const int e = errno;
  // Another file stands at the name now (not one of the user's processes: they replace it
  // under the lock): it is read at the next look, and nothing of this one is written over it.
  if (e == ESTALE || e == ENOENT) return false;
  // No name beside it takes it: it is written over, and what the whole lines do not give
  // stays in it, never as a value: its damaged lines, and its cut line in a section of its
  // own.
  Stored s;
  DamagedLines damaged;
  const std::string whole = WholeLines(text);
  ReadStateText(whole, s, damaged);
  for (const DamagedLine& d : damaged) unkeptState.push_back(d.text);
  unkeptState.push_back("[Cut short]");
  unkeptState.push_back(text.substr(whole.size()));
  SetError(path + " was cut short (" + where + ") and could not be set aside: " + strerror(e));
  TellUser("The stored settings of the simulated adapter were cut short (" + where +
           "): what was after the cut is unknown, not deleted; the settings this program holds are stored anew, "
           "with every whole line the file still held. It could not be set aside (" + strerror(e) +
           "), so its cut line stays in it.");
  return false;
}

bool World::TakeInOtherChanges(const std::string& path, bool readAlways, bool locked) {
  struct stat st;
  if (path.empty() || path != basePath) return false;
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) {  // nothing there: nothing to keep from, nothing left unread
      stateUnread = false;
      stateKnown = true;
      unkeptState.clear();
      // The file this process read or wrote was removed: what it holds is stored anew.
      if (savedPath == path) StoreAnew();
    }
    return false;
  }
  int64_t mtime = MtimeNs(st);
  const bool sameStat = path == savedPath && (uint64_t)st.st_dev == savedDev && (uint64_t)st.st_ino == savedIno &&
                        (uint64_t)st.st_size == savedSize && mtime == savedMtimeNs;
  if (sameStat && !readAlways) return false;  // the file as this process last read or wrote it
  std::string diskText;
  const int r = ReadStored(path, kMaxWorldFile, diskText, "stored settings of the simulated adapter",
                           "the settings this program holds are stored anew");
  // Unread for a passing reason: nothing is stored over it until a later read succeeds.
  stateUnread = r == VOSTORE_FAILED;
  if (r != VOSTORE_READ) {
    if (!stateUnread) {
      unkeptState.clear();
      stateKnown = true;  // gone, or set aside whole (told): the state this process holds stands
      // and is stored anew, as the user was told: at once, and at the next change and the end
      // while the folder does not take it.
      StoreAnew();
    }
    return false;
  }
  auto remember = [&] {
    savedPath = path;
    savedDev = (uint64_t)st.st_dev;
    savedIno = (uint64_t)st.st_ino;
    savedSize = (uint64_t)st.st_size;
    savedMtimeNs = mtime;
  };
  // The same bytes (a file replaced within the clock's tick by one of the same size and a
  // reused inode number is told apart only so).
  if (path == savedPath && diskText == savedText) {
    remember();
    return false;
  }
  // A file cut short is judged whole, under the folder's lock: read again there, so that the
  // file set aside is the one judged, never one another process wrote meanwhile.
  const size_t slash = path.rfind('/');
  if (CutLine(diskText) && !locked) {
    StateDirLock lock(slash == std::string::npos ? "." : path.substr(0, slash));
    return TakeInOtherChanges(path, true, true);
  }
  Stored disk;
  DamagedLines damaged;
  bool storeAnew = false;
  std::string diskCanon;
  if (CutLine(diskText)) {
    // What it lacks is unknown: never read as another process's deletions.  It is set aside
    // whole, and what this process holds is stored anew with every whole line it still held.
    struct stat now;
    if (lstat(path.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) return false;
    SetAsideCut(path, (uint64_t)st.st_dev, (uint64_t)st.st_ino, diskText);
    std::string e;
    if (!ParseState(CutStateText(WholeLines(diskText), BaseText()), disk, e)) ReadStateText(BaseText(), disk, damaged);
    damaged.clear();
    storeAnew = true;
    diskCanon = StateText(disk);
  } else {
    ReadStateText(diskText, disk, damaged);
    if (!damaged.empty()) {
      // Damaged lines are set aside and taken out of the file; the rest is taken in as usual,
      // so a save keeps what other processes stored and never writes the damaged lines back.
      if (SetAsideDamaged(path, "settings", StateDamage, diskText, kMaxWorldFile)) {
        if (lstat(path.c_str(), &st) == 0) mtime = MtimeNs(st);
      } else if (CutLine(diskText)) {
        return TakeInOtherChanges(path, true);  // cut short meanwhile: judged whole
      } else if (lstat(path.c_str(), &st) != 0) {
        storeAnew = true;  // set aside whole meanwhile (told): what was read is stored anew
      }
      damaged.clear();
      ReadStateText(diskText, disk, damaged);
    }
    // The damaged lines that no name beside the file took stay in it: every save writes them
    // back.
    unkeptState.clear();
    for (const DamagedLine& d : damaged) unkeptState.push_back(d.text);
    diskCanon = StateText(disk);
  }
  bool changed = false;
  if (!stateKnown) {
    // The file read at last, after this process began on its first state: what it holds is
    // the state.  (A change is never kept meanwhile: it was refused.)
    stored = disk;
    stateKnown = true;
    changed = true;
    SetBase(diskCanon);
  } else if (diskCanon != BaseText()) {
    Stored merged;
    std::string e;
    if (ParseState(MergeStateText(BaseText(), StateText(stored), diskCanon), merged, e)) {
      KeepOneProfileEachName(merged, stored, disk);
      stored = merged;
      changed = true;
    }
    SetBase(diskCanon);
  }
  remember();
  savedText = std::move(diskText);
  if (storeAnew) StoreAnew();
  return changed;
}

void World::StoreAnew() {
  // Not known to be there any more: the next look finds no file of this process's.
  savedPath.clear();
  if (!heldText.empty()) return;  // held already, on its own wait
  heldText = StateText(stored);
  heldRetryMs = heldRetryAt = 0;
}

void World::RefreshStored() {
  TakeInOtherChanges(basePath, false);
  // A change that a failed write left in the process (answered as done) is stored now, merged
  // with the file as it is read, once its wait is over: a failure that lasts is not tried
  // again at every call.
  if (!stateUnread && !heldText.empty() && Now() >= heldRetryAt) SaveState();
}

void World::StoreHeld() {
  // The file is looked at once more, read whole: one that became unreadable meanwhile (its
  // mode changed, which leaves its time as it was) is set aside now and what is held stored
  // anew, as at a change.
  TakeInOtherChanges(basePath, true);
  if (!stateUnread && !heldText.empty()) SaveState();
}

bool World::ReadStateNow() {
  // The same path as every export's start (RefreshStored): what other processes stored is
  // taken in and what this process holds stands, whatever the file has become meanwhile.  A
  // file unread for a passing reason is read again.  Only a first read, or a state folder
  // that changed or is refused, loads the state anew.
  std::string dir, why;
  if (stateKnown && UsableStateDir(dir, why) && dir + "/" + kStateFile == basePath) {
    if (stateUnread) TakeInOtherChanges(basePath, true);
    RefreshStored();
    return !stateUnread;
  }
  LoadState();
  return !stateUnread;
}

bool World::SaveState() {
  sizeRefused = false;
  unreadRefused = false;
  // A state that could not be stored stays held: tried again after a wait that grows with
  // every failed try.
  auto hold = [&](const std::string& text) {
    heldText = text;
    heldRetryMs = heldRetryMs ? std::min(2 * heldRetryMs, kHeldRetryLastMs) : kHeldRetryFirstMs;
    heldRetryAt = Now() + heldRetryMs;
  };
  // Stored, or nothing left to store: nothing is held.  Only a write that went through shows
  // the folder takes saves again, so that only then is the next failure a new one, told again
  // (a change taken back while the disk stays full is not).
  auto stored_ = [&](bool written) {
    heldText.clear();
    heldRetryMs = heldRetryAt = 0;
    if (written && stateFailureReported) {
      stateFailureReported = false;
      if (stateFailureMark) CloseHandle(stateFailureMark);
      stateFailureMark = nullptr;
    }
    return true;
  };
  // Never a file that the reader refuses: a state past the size it reads is not written, and
  // the change that made it so goes back (to the state last stored, with what other processes
  // stored meanwhile when they were merged in).
  auto refuse = [&](size_t size, const std::string& backTo) {
    sizeRefused = true;
    Stored back;
    DamagedLines damaged;
    ReadStateText(backTo, back, damaged);
    stored = std::move(back);
    SetError(Fmt("the state would take %zu bytes, more than the %zu a state file may hold: not stored", size,
                 (size_t)kMaxWorldFile));
    return false;
  };
  std::string text = StateText(stored);
  if (StateFileSize(text) > kMaxWorldFile) return refuse(StateFileSize(text), heldText.empty() ? BaseText() : heldText);
  std::string dir, why;
  if (!UsableStateDir(dir, why)) {
    hold(text);
    SetError("the state directory is not used: " + why);
    ReportStateFailure("The simulated adapter cannot keep its settings: " + why + ".");
    return false;
  }
  const std::string path = dir + "/" + kStateFile;
  struct stat st;
  if (path == savedPath && SavedTextIs(text) && lstat(path.c_str(), &st) == 0 &&
      (uint64_t)st.st_dev == savedDev &&
      (uint64_t)st.st_ino == savedIno && (uint64_t)st.st_size == savedSize && MtimeNs(st) == savedMtimeNs)
    return stored_(false);
  // Read, merge and write under the lock: a change another process stored since this one
  // last read or wrote the file is kept, not overwritten.
  StateDirLock lock(dir);
  if (TakeInOtherChanges(path, true)) {
    text = StateText(stored);
    if (StateFileSize(text) > kMaxWorldFile) return refuse(StateFileSize(text), BaseText());
    if (SavedTextIs(text)) return stored_(false);  // what the file holds already
  }
  if (stateUnread || !stateKnown) {
    // The user's own file could not be read (told by ReadStored): it is not written over, and
    // the change is refused and goes back, so that no call answers as done what is not stored.
    unreadRefused = true;
    Stored back;
    DamagedLines damaged;
    ReadStateText(heldText.empty() ? BaseText() : heldText, back, damaged);
    stored = std::move(back);
    lastError = path + " could not be read: nothing is stored over it until it has been read";
    return false;
  }
  SweepStateTemporaries(dir);
  std::string e;
  const std::string fileText = StateFileText(text);
  if (!WriteFileAtomic(path, fileText, e)) {
    // The file is as it was (the write goes to a temporary and is renamed whole): what this
    // process knows of it stands, so the calls meanwhile see at a glance that it is unchanged.
    SetError(e);
    hold(text);  // stored by the next change, the next try (RefreshStored) or the end
    ReportStateFailure("The simulated adapter cannot keep its settings in " + dir + " (" + e + ").");
    return false;
  }
  stored_(true);
  basePath = path;
  SetBase(text);
  stateKnown = true;
  if (lstat(path.c_str(), &st) == 0) {
    savedPath = path;
    savedText = fileText;
    savedDev = (uint64_t)st.st_dev;
    savedIno = (uint64_t)st.st_ino;
    savedSize = (uint64_t)st.st_size;
    savedMtimeNs = MtimeNs(st);
  } else {
    savedPath.clear();
  }
  return true;
}

namespace {
// The texts waiting for their box.  The unload forgets them: they are kept until it is over.
struct StateReports {
  std::mutex mutex;
  std::vector<std::string> texts;
  UINT_PTR timer = 0;
  // Ended by the unload: a timer still waiting would call into the library once it is gone.
  ~StateReports() {
    if (timer) KillTimer(nullptr, timer);
  }
};
constinit Lasting<StateReports> g_stateReports;

void CALLBACK ShowStateReport(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  // Taken out first: a text given while a box is open waits for a timer of its own.
  std::vector<std::string> texts;
  {
    StateReports& r = *g_stateReports;
    std::lock_guard<std::mutex> g(r.mutex);
    r.timer = 0;
    texts.swap(r.texts);
  }
  for (const std::string& t : texts) MessageBoxA(nullptr, t.c_str(), "Simulated adapter", MB_OK | MB_ICONWARNING);
}
}  // namespace

void World::TellUser(const std::string& text) {
  // Shown from the message loop, not inside the export that is at work (it holds the world's
  // lock); once per text while it waits.
  StateReports& r = *g_stateReports;
  std::lock_guard<std::mutex> g(r.mutex);
  if (std::find(r.texts.begin(), r.texts.end(), text) != r.texts.end()) return;
  r.texts.push_back(text);
  if (!r.timer) r.timer = SetTimer(nullptr, 0, 1, &ShowStateReport);
}

void World::ReportStateFailure(const std::string& text) {
  // Once per process; on standard error at every level too, as the user must act on it.
  // What a refused save held is written by the next save that finds the folder usable.
  // Told again only after a save succeeded meanwhile (the mark goes then).
  if (stateFailureReported) return;
  stateFailureReported = true;
  const std::string said = text +
                           " Changes made now are kept while the program runs and are written with the next"
                           " change once the folder can be written (they are also tried again now and then,"
                           " and when the program ends); if the folder cannot be written by then, they are"
                           " lost.";
  if (SayOnce(said, &stateFailureMark)) TellUser(said);
}

void World::ForgetStateReport() {
  StateReports& r = *g_stateReports;
  std::lock_guard<std::mutex> g(r.mutex);
  if (r.timer) KillTimer(nullptr, r.timer);
  r.timer = 0;
  r.texts.clear();
}

namespace {

// The name a damaged record line still shows: the field at offset in the bytes that decode
// from the start of its hexadecimal text, when it is text (see ShownName).
std::string NameInHex(const std::string& hex, size_t offset, size_t size) {
  const size_t want = 2 * (offset + size);
  size_t n = 0;
  while (n + 1 < hex.size() && n < want && isxdigit((unsigned char)hex[n]) && isxdigit((unsigned char)hex[n + 1]))
    n += 2;
  std::vector<uint8_t> b;
  if (!HexDecode(hex.substr(0, n), b) || b.size() <= offset) return "";
  const char* p = reinterpret_cast<const char*>(b.data()) + offset;
  return ShownName(std::string(p, strnlen(p, b.size() - offset)));
}

// What a damaged line of the state file held, in words: its kind and line, and its name when
// that is text.
std::string StateEntry(const std::string& key, const std::string& lowerKey, const std::string& value, int line) {
  const std::string at = " (line " + std::to_string(line) + ")";
  if (lowerKey == "profile") {
    const std::string name = NameInHex(value, offsetof(WLANPROFILE, strProfileName), 128);
    return (name.empty() ? "a profile" : "profile \"" + name + "\"") + at;
  }
  if (lowerKey == "paclist") {
    const std::string name = NameInHex(value.substr(0, value.find(',')), 0, 127);
    return (name.empty() ? "a PAC list" : "the PAC list of \"" + name + "\"") + at;
  }
  if (lowerKey == "wifidirectprofile") {
    const std::string name = NameInHex(value, offsetof(WIFIDIRECT_WPSE_PROFILE, ProfileName), 128);
    return (name.empty() ? "a Wi-Fi Direct profile" : "Wi-Fi Direct profile \"" + name + "\"") + at;
  }
  if (lowerKey == "wifidirectpersistent") return "a persistent Wi-Fi Direct group" + at;
  const std::string shown = ShownName(key);
  if (shown.empty()) return "line " + std::to_string(line);
  return "the setting " + shown + at;
}

}  // namespace

// Every number the state file holds, of every family, with its range.  A value that is not
// a decimal number within it (negative, too large for its field, another word) is a damaged
// line like any other: set aside and told, and the setting keeps its default, never a value
// wrapped into its field.
struct NumberKey {
  const char* key;  // lower case
  uint32_t lo, hi;
  void (*set)(Stored&, uint32_t);  // null: a number that only has to be right (the version)
};

constexpr NumberKey kNumberKeys[] = {
    {"version", 1, 1, nullptr},
    {"radiosw", 0, 1, [](Stored& s, uint32_t v) { s.radioSw = v != 0; }},
    {"opmode", 0, 3, [](Stored& s, uint32_t v) { s.opMode = v; }},
    {"ccx2", 0, 0xFFFFFFFFu, [](Stored& s, uint32_t v) { s.ccx2 = v; }},  // a word of flags
    {"wpsflag", 0, 1, [](Stored& s, uint32_t v) { s.wpsFlag = v != 0; }},
    {"wifidirectflag", 0, 1, [](Stored& s, uint32_t v) { s.wifiDirectFlag = v != 0; }},
    {"psmode", 0, 1, [](Stored& s, uint32_t v) { s.psMode = v; }},  // continuous access, power save
    {"appolicy", 0, 2, [](Stored& s, uint32_t v) { s.ap.policy = v; }},
    {"wifidirectenabled", 0, 1, [](Stored& s, uint32_t v) { s.p2pEnabled = v != 0; }},
    {"wifidirectdhcp", 0, 2, [](Stored& s, uint32_t v) { s.p2pDhcp = v; }},
    {"wifidirectlease", 0, 0xFFFF, [](Stored& s, uint32_t v) { s.p2pLease = v; }},
    {"stationlease", 0, 0xFFFF, [](Stored& s, uint32_t v) { s.stationLease = v; }},
};

// The decimal number of value within [lo, hi]; false for anything else.
bool NumberIn(std::string_view value, uint32_t lo, uint32_t hi, uint32_t& out) {
  if (value.empty() || value.size() > 10) return false;
  uint64_t n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  if (n < lo || n > hi) return false;
  out = static_cast<uint32_t>(n);
  return true;
}

namespace {
// The keys that hold one value each (the others are lists: profiles, PAC lists, Wi-Fi Direct
// profiles and persistent groups, and other libraries' keys, kept as they come).
bool OneValueKey(std::string_view key) {
  static constexpr std::string_view kKeys[] = {
      "version",       "radiosw",          "opmode",         "ccx2",          "wpsflag",         "wifidirectflag",
      "psmode",        "appolicy",         "wifidirectenabled", "wifidirectdhcp", "wifidirectlease", "stationlease",
      "activeprofile", "advance",          "wpsmode",        "wpsprofile",    "extap",           "wmm",
      "mfp",           "sso",              "apconfig",       "aplist",        "approfile",       "bacap",
      "ackpolicy",     "coexmode",         "hostednetwork",  "wifidirectname", "wifidirectpsk",  "wifidirectactive"};
  return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}
}  // namespace

int ReadStateText(const std::string& text, Stored& out, DamagedLines& damaged, bool repeatsDamaged) {
  Stored s;
  DefaultStored(s);
  // A key of one value given again: the last line that reads stands (as it always did), and
  // each line before it is set aside with the damaged ones, kept for the user and told,
  // never dropped without a word at the next save.
  struct Taken {
    std::string key;
    int line;
    std::string_view raw, rawKey, value;
  };
  std::vector<Taken> takenOnce;
  // A record decoded whole; a damaged line leaves the one it would set as it was.
  auto record = [](std::string_view hex, auto& out) {
    static_assert(std::is_trivially_copyable_v<std::remove_reference_t<decltype(out)>>);
    auto r = out;
    if (!HexDecodeTo(hex, &r, sizeof r)) return false;
    out = r;
    return true;
  };
  int taken = 0;
  bool inState = true;  // lines before any section header belong to the one section
  // Each line is read where it stands in text; only what is kept is copied.
  ForEachLineView(text, [&](std::string_view raw, int n, size_t, size_t) {
    const std::string_view l = TrimView(raw);
    if (l.empty() || l[0] == ';' || l[0] == '#') return;
    if (l[0] == '[') {
      // Another section than [State] is no part of this file: its lines are set aside.
      inState = l.back() == ']' && LowerView(TrimView(l.substr(1, l.size() - 2))) == "state";
      if (!inState) damaged.push_back({n, std::string(raw), "line " + std::to_string(n)});
      return;
    }
    const size_t eq = l.find('=');
    const std::string_view rawKey = eq == std::string_view::npos ? std::string_view() : TrimView(l.substr(0, eq));
    const std::string key = LowerView(rawKey);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : TrimView(l.substr(eq + 1));
    // A NUL byte is no part of any value: its line is damaged.
    bool good = inState && eq != std::string_view::npos && !key.empty() && raw.find('\0') == std::string_view::npos;
    const NumberKey* number = nullptr;
    for (const NumberKey& k : kNumberKeys)
      if (key == k.key) number = &k;
    if (!good) {
    } else if (number) {
      uint32_t v = 0;
      good = NumberIn(value, number->lo, number->hi, v);
      if (good && number->set) number->set(s, v);
    } else if (key == "activeprofile") {
      std::vector<uint8_t> b;
      good = HexDecode(value, b) && b.size() < 128;
      if (good) s.activeProfile.assign(b.begin(), b.end());
    } else if (key == "advance") good = record(value, s.advance);
    else if (key == "wpsmode") good = record(value, s.wpsMode);
    else if (key == "wpsprofile") good = record(value, s.wpsProfile);
    else if (key == "extap") good = record(value, s.extAp);
    else if (key == "wmm") good = record(value, s.wmm);
    else if (key == "mfp") good = record(value, s.mfp);
    else if (key == "sso") {
      SsoStore sso;  // kept only when whole
      good = HexDecodeTo(value, &sso, sizeof sso);
      if (good) {
        sso.profile[sizeof sso.profile - 1] = 0;
        s.sso = sso;
      }
    } else if (key == "profile") {
      WLANPROFILE p;  // kept only when whole
      good = HexDecodeTo(value, &p, sizeof p);
      if (good) {
        p.strProfileName[sizeof p.strProfileName - 1] = 0;
        s.profiles.push_back(p);
      }
    } else {
      // The other families' keys (their readers take the value as a string of its own).
      const std::string val(value);
      if (key == "paclist") good = ParsePacStateValue(val, s);
      else if (ParseApStateKey(s, key, val, good)) {
      } else if (ParseBaStateKey(s, key, val, good)) {
      } else if (ParseHostedStateKey(s, key, val, good)) {
      } else {
        bool known = false;
        good = ParseP2pStateValue(key, val, s, known);
        // Another library's key (or a newer one's): kept as it is, never a reason to set the
        // shared state aside.
        if (!known) {
          good = true;
          s.otherKeys.emplace_back(key, val);
        }
      }
    }
    if (good && repeatsDamaged && OneValueKey(key)) {
      auto at = std::find_if(takenOnce.begin(), takenOnce.end(), [&](const Taken& t) { return t.key == key; });
      if (at == takenOnce.end()) {
        takenOnce.push_back({key, n, raw, rawKey, value});
      } else {
        std::string entry = StateEntry(std::string(at->rawKey), key, std::string(at->value), at->line);
        const std::string again = "; given again at line " + std::to_string(n);
        if (!entry.empty() && entry.back() == ')') entry.insert(entry.size() - 1, again);
        else entry += " (" + again.substr(2) + ")";
        damaged.push_back({at->line, std::string(at->raw), std::move(entry)});
        --taken;
        *at = {key, n, raw, rawKey, value};
      }
    }
    if (good) ++taken;
    else damaged.push_back({n, std::string(raw), StateEntry(std::string(rawKey), key, std::string(value), n)});
  });
  // In the file's order, as every other list of its lines.
  std::stable_sort(damaged.begin(), damaged.end(), [](const DamagedLine& a, const DamagedLine& b) { return a.line < b.line; });
  out = std::move(s);
  return taken;
}

bool ParseState(const std::string& text, Stored& out, std::string& e) {
  Stored s;
  DamagedLines damaged;
  // A merged text holds a key that both sides changed twice: the last one stands.
  ReadStateText(text, s, damaged, false);
  if (!damaged.empty()) {
    e = "line " + std::to_string(damaged[0].line) + ": bad " + damaged[0].entry;
    return false;
  }
  out = std::move(s);
  return true;
}

int World::LoadState() {
  // A change that a failed write left in the process is stored first (merged with the file):
  // reading the file again must not drop it.  While it cannot be stored, the state this
  // process holds stands.
  if (!heldText.empty() && (Now() < heldRetryAt || !SaveState())) return 1;
  int result = ReadState();
  // The system's hosted network runs on as the state says.
  HostedAfterLoad(*this);
  return result;
}

int World::ReadState() {
  // The radio, the block-ack capability and the acknowledgement policy start from what is
  // stored.
  radio = RadioSetting{};
  ba.capSet = ba.ackSet = false;
  std::string path = StateDir() + "/" + kStateFile;
  std::string text;
  struct stat st {};
  // What this process holds from the file, when a read now fails for a passing reason.
  const bool known = stateKnown && basePath == path;
  savedPath.clear();
  stateUnread = false;
  unkeptState.clear();
  // What this process knows the file to hold (nothing yet: the scenario's state), the base
  // of a later save's merge with what other processes stored meanwhile.
  basePath = path;
  if (std::string dir, why; !UsableStateDir(dir, why)) {
    // Not the user's own folder: what it holds is not taken either, and the user hears why.
    SetError("the state directory is not used: " + why);
    ReportStateFailure("The simulated adapter cannot keep its settings: " + why + ".");
    FreshStored(stored, scenario);
    SetBase(stored);
    return 2;
  }
  Stored s;
  // Anything but the user's own file at the name (a link, a folder, a FIFO, a file too large)
  // is kept whole for the user, beside the ones set aside before; the world starts as it does
  // the first time.
  if (lstat(path.c_str(), &st) != 0) st = {};
  int r = ReadStored(path, kMaxWorldFile, text, "stored settings of the simulated adapter", "it starts afresh");
  std::optional<StateDirLock> cutLock;
  if (r == VOSTORE_READ && CutLine(text)) {
    // Cut short (its end inside a line): judged again under the folder's lock, where no
    // process of the user's replaces it, so that the file set aside is the one judged.
    cutLock.emplace(StateDir());
    if (lstat(path.c_str(), &st) != 0) st = {};
    r = ReadStored(path, kMaxWorldFile, text, "stored settings of the simulated adapter", "it starts afresh");
  }
  if (r == VOSTORE_FAILED) {
    // A file that could not be read now stays as it is: the world runs on what this process
    // last read or wrote of it (else on its first state, never stored over the file), refuses
    // every change meanwhile and reads it again at the next call.
    stateUnread = true;
    if (!known) {
      stateKnown = false;
      FreshStored(stored, scenario);
      SetBase(stored);
    }
    return 0;
  }
  stateKnown = true;
  if (r != VOSTORE_READ) {
    FreshStored(stored, scenario);
    SetBase(stored);
    return r == VOSTORE_NONE ? 2 : 0;
  }
  DamagedLines damaged;
  int taken = 0;
  int result = 1;
  bool storeAnewAfterRead = false;
  const bool cut = CutLine(text) != 0;
  if (cut) {
    // Set aside whole (when it is still the file judged); the world starts on its whole
    // lines, and that is stored anew at once.  What was after the cut is unknown.
    if (struct stat now; lstat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
      SetAsideCut(path, (uint64_t)st.st_dev, (uint64_t)st.st_ino, text);
    taken = ReadStateText(WholeLines(text), s, damaged);
    damaged.clear();
    result = 0;
    storeAnewAfterRead = true;
  } else if (taken = ReadStateText(text, s, damaged); !damaged.empty()) {
    // A damaged line costs itself alone: it is set aside and taken out of the file, and the
    // rest is read as usual.
    const bool setAside = SetAsideDamaged(path, "settings", StateDamage, text, kMaxWorldFile);
    if (!setAside && CutLine(text)) return ReadState();  // cut short meanwhile: judged whole
    if (setAside) lstat(path.c_str(), &st);
    // Set aside whole meanwhile (told): what was read is stored anew.
    else if (struct stat now; lstat(path.c_str(), &now) != 0) storeAnewAfterRead = true;
    damaged.clear();
    taken = ReadStateText(text, s, damaged);
    result = 0;
  }
  // The damaged lines that no name beside the file took stay in it: every save writes them back.
  for (const DamagedLine& d : damaged) unkeptState.push_back(d.text);
  // A file of which nothing at all could be read starts as the first time does.
  if (taken == 0) FreshStored(s, scenario);
  SetBase(s);
  stored = std::move(s);
  if (storeAnewAfterRead) StoreAnew();
  // The bytes read are what the file holds while it is the same file, unchanged since it was
  // looked at: a save of the same state then leaves it alone.
  struct stat after;
  if (!cut && S_ISREG(st.st_mode) && stat(path.c_str(), &after) == 0 && after.st_dev == st.st_dev &&
      after.st_ino == st.st_ino && after.st_size == st.st_size && (uint64_t)after.st_size == text.size() &&
      after.st_mtim.tv_sec == st.st_mtim.tv_sec && after.st_mtim.tv_nsec == st.st_mtim.tv_nsec) {
    savedPath = path;
    savedText = std::move(text);
    savedDev = (uint64_t)after.st_dev;
    savedIno = (uint64_t)after.st_ino;
    savedSize = (uint64_t)after.st_size;
    savedMtimeNs = MtimeNs(after);
  }
  return result;
}

}  // namespace vosim
