// Damaged lines of the stored files: each is skipped alone, kept for the user beside its file
// ("<file>.bad", by the platform's rule for stored files) and taken out of the file, and the
// user is told which entries were set aside.  The sweep of killed writers' temporary files.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "winapi_ext.h"
#include "world.h"
#include "worldini.h"

namespace vosim {

std::string WithoutLines(const std::string& text, const DamagedLines& lines) {
  std::vector<int> drop;
  for (const DamagedLine& d : lines) drop.push_back(d.line);
  return VoWithoutLines(text, std::move(drop));
}

std::string DamagedEntriesText(const DamagedLines& lines) {
  // A few by name: the box stays short however much of the file was damaged.
  const size_t shown = std::min<size_t>(lines.size(), 5);
  std::string out;
  for (size_t i = 0; i < shown; ++i) out += (i ? ", " : "") + lines[i].entry;
  if (lines.size() > shown) out += " and " + std::to_string(lines.size() - shown) + " more";
  return out;
}

void SweepStateTemporaries(const std::string& dir) {
  // Every file the simulated world and the platform keep in the state directory.
  static const char* const kFiles[] = {"vowlapi.state", "wapicerts.state", "ConnectionSharing", "winreg",
                                       "VoMediaServer.state"};
  VoFile_SweepTemporaries(dir.c_str(), kFiles, sizeof kFiles / sizeof kFiles[0], VOFILE_STALE_SECONDS);
}

int World::ReadStored(const std::string& path, size_t maxBytes, std::string& text, const std::string& what,
                      const std::string& instead) {
  std::string why, keptAs;
  const int r = VoStore_ReadText(path, maxBytes, &text, &why, &keptAs);
  if (r == VOSTORE_SET_ASIDE) {
    SetError(path + " cannot be read (" + why + "); " + instead + ", it was kept as " + keptAs);
    TellUser("The " + what + " could not be read (" + why + "); " + instead + ". It was kept as " + keptAs + ".");
  } else if (r == VOSTORE_FAILED) {
    // It stays where it is, unread, and nothing is stored over it: read again at the next use.
    // Told once, not at every read.
    // Told once, and written to the debug channel once: every call meanwhile reads it again.
    const std::string error = path + " cannot be read now (" + why + "): nothing is stored over it until it has been read";
    const std::string told = "The " + what + " cannot be read now (" + why + "). " + path +
                             " is left as it is, and nothing is stored over it until it has been read: a change "
                             "asked for meanwhile is refused, not stored. It is read again when next used.";
    if (std::find(setAsideTold.begin(), setAsideTold.end(), told) == setAsideTold.end()) {
      setAsideTold.push_back(told);
      SetError(error);
      TellUser(told);
    } else {
      lastError = error;
    }
  }
  return r;
}

bool World::SetAsideDamaged(const std::string& path, const std::string& what,
                            const std::function<DamagedLines(const std::string&)>& check, std::string& text,
                            size_t maxBytes, std::vector<std::string>* unkept) {
  if (unkept) unkept->clear();
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  StateDirLock lock(dir);
  // Read again under the lock.  When that read fails, the text read before is kept, damaged
  // lines and all: they stay in the file (unkept), and nothing is taken out that is not kept.
  std::string again, why, keptAs;
  if (const int r = VoStore_ReadText(path, maxBytes, &again, &why, &keptAs); r != VOSTORE_READ) {
    // Set aside whole meanwhile (no longer the user's own file, or unreadable for a reason
    // that does not pass): told; what was read stays, and the next save writes it anew.
    if (r == VOSTORE_SET_ASIDE) {
      SetError(path + " cannot be read (" + why + "); it was kept as " + keptAs);
      TellUser("The stored " + what + " of the simulated adapter could not be read again (" + why +
               "); what was read is kept and stored anew. The file was kept as " + keptAs + ".");
    }
    if (unkept)
      for (const DamagedLine& d : check(text)) unkept->push_back(d.text);
    return false;
  }
  // A file whole when read and cut short since (its end inside a line) is not mended line by
  // line: what it lacks is unknown.  It is left as it is for the caller to judge whole.
  auto endsInLine = [](const std::string& t) { return !t.empty() && t.back() != '\n' && t.back() != '\r'; };
  if ((again.empty() || endsInLine(again)) && !text.empty() && !endsInLine(text)) {
    text = std::move(again);
    return false;
  }
  text = std::move(again);
  const DamagedLines damaged = check(text);
  if (damaged.empty()) return true;
  // Lines this process kept before are only taken out; the others are kept first.
  DamagedLines fresh, drop;
  std::string lines;
  for (const DamagedLine& d : damaged) {
    if (std::find(setAsideSeen.begin(), setAsideSeen.end(), path + "\n" + d.text) != setAsideSeen.end()) {
      drop.push_back(d);
      continue;
    }
    fresh.push_back(d);
    lines += d.text + "\n";
  }
  char keptAt[4352] = "";
  if (!fresh.empty()) {
    if (!VoStore_KeepLines(path.c_str(), lines.data(), lines.size(), keptAt, sizeof keptAt)) {
      // Left in the file: nothing is taken out that is not kept.  Told once.
      const std::string e = strerror(errno);
      SetError("damaged entries of " + path + " could not be kept: " + e);
      // Remembered by the lines themselves, not by where they stand: a change made elsewhere
      // moves them, and that is no reason to tell again.
      const std::string toldKey = "unkept\n" + path + "\n" + lines;
      if (std::find(setAsideTold.begin(), setAsideTold.end(), toldKey) == setAsideTold.end()) {
        setAsideTold.push_back(toldKey);
        TellUser("Some stored " + what + " of the simulated adapter are damaged and cannot be read: " +
                 DamagedEntriesText(fresh) + ". They could not be kept beside " + path + " (" + e +
                 "), so they stay in it.");
      }
      fresh.clear();
    } else {
      for (const DamagedLine& d : fresh) {
        setAsideSeen.push_back(path + "\n" + d.text);
        drop.push_back(d);
      }
    }
  }
  if (!drop.empty()) {
    const std::string cleaned = WithoutLines(text, drop);
    std::string e;
    if (WriteFileAtomic(path, cleaned, e)) text = cleaned;
    else SetError("damaged entries of " + path + " were kept but not taken out: " + e);
  }
  if (!fresh.empty()) {
    SetError("damaged entries of " + path + " set aside in " + keptAt + ": " + DamagedEntriesText(fresh));
    TellUser("Some stored " + what + " of the simulated adapter were damaged and have been set aside: " +
             DamagedEntriesText(fresh) + ". The damaged lines were kept in " + keptAt + ".");
  }
  // What the file still holds of them is written back by every save of the store.
  if (unkept)
    for (const DamagedLine& d : check(text)) unkept->push_back(d.text);
  return true;
}

}  // namespace vosim
