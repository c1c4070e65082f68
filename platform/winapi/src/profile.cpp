// Profile (ini) files with the Windows rules: names without regard to case, first
// occurrence wins, blanks trimmed, one pair of enclosing quotes removed, ';' comment lines,
// UTF-8 or UTF-16 with a byte-order mark, lines ended by CR LF, LF or a lone CR.  A file is
// parsed once and its parse reused while the file keeps its identity (device, inode, size,
// modification and change times); a file changed too recently for its times to tell is
// compared byte for byte.  Writes read the file fresh, keep every other line and its line
// end, and replace the file atomically, in the file's own encoding.  Only regular files up to
// kProfileLimit are read: anything else reads as a missing file and is logged once.  Within
// a thread's read batch (VoProfile_Batch) a file name is looked up once and its answer kept
// until the batch ends or this process changes a file.
#include "internal.h"
#include "vo_namehash.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace vo {
namespace {

constexpr size_t kProfileLimit = 4u << 20;
// Cached parses are dropped, least recently used first, beyond these.
constexpr size_t kCacheBudget = 16u << 20;
constexpr size_t kCacheEntries = 32;

enum class Enc { Utf8, Utf8Bom, Utf16LE, Utf16BE };
enum class LineKind { Blank, Comment, Section, Key, Other };

struct Parsed {
  LineKind kind;
  std::string_view name;   // section or key name
  std::string_view value;  // key value (trimmed, unquoted)
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::string TrimRight(const std::string& s) {
  size_t e = s.find_last_not_of(" \t\r\n\v\f");
  return e == std::string::npos ? "" : s.substr(0, e + 1);
}

Parsed ParseLine(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.empty()) return {LineKind::Blank, {}, {}};
  if (t[0] == ';') return {LineKind::Comment, {}, {}};
  if (t[0] == '[') {
    size_t close = t.find(']');
    return {LineKind::Section, Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)),
            {}};
  }
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return {LineKind::Other, {}, {}};
  std::string_view v = Trim(t.substr(eq + 1));
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
  return {LineKind::Key, Trim(t.substr(0, eq)), v};
}

// Calls fn(line, endLength) for every line of text: a line ends at CR LF, LF or a lone CR;
// the last line may have no end.
template <class F>
void ForEachLine(std::string_view text, F fn) {
  const char* d = text.data();
  const size_t n = text.size();
  size_t i = 0;
  size_t lf = 0;  // the next LF at or after i (n: none); searched again only once passed
  bool lfKnown = false;
  while (i < n) {
    if (!lfKnown || lf < i) {
      const void* p = memchr(d + i, '\n', n - i);
      lf = p ? static_cast<size_t>(static_cast<const char*>(p) - d) : n;
      lfKnown = true;
    }
    size_t j = lf;
    if (const void* cr = memchr(d + i, '\r', lf - i)) j = static_cast<size_t>(static_cast<const char*>(cr) - d);
    if (j == n) {
      fn(text.substr(i), size_t{0});
      return;
    }
    size_t end = d[j] == '\r' && j + 1 < n && d[j + 1] == '\n' ? 2 : 1;
    fn(text.substr(i, j - i), end);
    i = j + end;
  }
}

std::u16string Bytes16(const std::string& raw, size_t from, bool le) {
  std::u16string w;
  w.reserve(raw.size() / 2);
  for (size_t i = from; i + 1 < raw.size(); i += 2) {
    unsigned char a = static_cast<unsigned char>(raw[i]), b = static_cast<unsigned char>(raw[i + 1]);
    w += static_cast<char16_t>(le ? (a | (b << 8)) : ((a << 8) | b));
  }
  return w;
}

// The file's text as UTF-8, and its encoding.
std::string Decode(const std::string& raw, Enc* enc) {
  if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF && static_cast<unsigned char>(raw[1]) == 0xFE) {
    *enc = Enc::Utf16LE;
    return Utf16ToUtf8(Bytes16(raw, 2, true));
  }
  if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFE && static_cast<unsigned char>(raw[1]) == 0xFF) {
    *enc = Enc::Utf16BE;
    return Utf16ToUtf8(Bytes16(raw, 2, false));
  }
  if (raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    *enc = Enc::Utf8Bom;
    return raw.substr(3);
  }
  *enc = Enc::Utf8;
  return raw;
}

// ---- reading: a parsed file ------------------------------------------------------------

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IEq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;  // names are mostly asked for as written
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

struct NameHash {
  size_t operator()(std::string_view s) const { return IHash(s); }
};
struct NameEq {
  bool operator()(std::string_view a, std::string_view b) const { return IEq(a, b); }
};
struct KeyId {
  size_t section;
  std::string_view name;
};
struct KeyHash {
  size_t operator()(const KeyId& k) const { return IHash(k.name, k.section * 0x9E3779B97F4A7C15ull); }
};
struct KeyEq {
  bool operator()(const KeyId& a, const KeyId& b) const { return a.section == b.section && IEq(a.name, b.name); }
};

// A file as the reading functions see it.  Names and values are views into text, so a Doc
// is never copied or moved once built.
struct Doc {
  struct Section {
    std::string_view name;      // as first written
    size_t bodyBegin, bodyEnd;  // lines after the header up to the next header (text offsets)
    std::vector<std::string_view> keys;  // distinct key names in order
  };
  std::string text;
  std::vector<Section> sections;  // first occurrences in file order
  std::unordered_map<std::string_view, size_t, NameHash, NameEq> sectionIndex;
  std::unordered_map<KeyId, std::string_view, KeyHash, KeyEq> values;  // first occurrence wins

  Doc() = default;
  Doc(const Doc&) = delete;
  Doc& operator=(const Doc&) = delete;

  const Section* Find(std::string_view name) const {
    auto it = sectionIndex.find(name);
    return it == sectionIndex.end() ? nullptr : &sections[it->second];
  }
  size_t Cost() const {
    return sizeof(Doc) + text.capacity() + sections.size() * (sizeof(Section) + 48) + values.size() * 64 +
           values.bucket_count() * sizeof(void*);
  }
};

std::shared_ptr<const Doc> Parse(const std::string& raw) {
  auto doc = std::make_shared<Doc>();
  Enc enc;
  doc->text = Decode(raw, &enc);
  // Room for about one key in every 32 bytes (a language file has one in every 36): the
  // table is not built again and again as it fills.
  doc->values.reserve(doc->text.size() / 32);
  const char* base = doc->text.data();
  size_t open = SIZE_MAX;     // the section whose body is being read
  size_t current = SIZE_MAX;  // where keys go: none before the first header or under a repeated one
  ForEachLine(doc->text, [&](std::string_view line, size_t endLen) {
    Parsed p = ParseLine(line);
    size_t lineBegin = static_cast<size_t>(line.data() - base);
    if (p.kind == LineKind::Section) {
      if (open != SIZE_MAX) doc->sections[open].bodyEnd = lineBegin;
      open = current = SIZE_MAX;
      if (doc->sectionIndex.count(p.name)) return;
      size_t next = lineBegin + line.size() + endLen;
      open = current = doc->sections.size();
      doc->sections.push_back({p.name, next, next, {}});
      doc->sectionIndex.emplace(p.name, current);
    } else if (p.kind == LineKind::Key && current != SIZE_MAX) {
      if (doc->values.emplace(KeyId{current, p.name}, p.value).second) doc->sections[current].keys.push_back(p.name);
    }
  });
  if (open != SIZE_MAX) doc->sections[open].bodyEnd = doc->text.size();
  return doc;
}

// ---- the cache of parsed files ---------------------------------------------------------

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mode == b.st_mode &&
         SameTime(a.st_mtim, b.st_mtim) && SameTime(a.st_ctim, b.st_ctim);
}

// Times this close to now may not yet tell a later change of the same size apart.
bool Racy(const struct stat& st) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  time_t newest = st.st_mtim.tv_sec > st.st_ctim.tv_sec ? st.st_mtim.tv_sec : st.st_ctim.tv_sec;
  return newest + 2 >= now.tv_sec;
}

struct Entry {
  struct stat id;
  std::shared_ptr<const Doc> doc;  // null: the file is refused (refusedErrno)
  int refusedErrno = 0;
  std::string raw;  // the bytes, kept while the times are racy
  bool racy = false;
  uint64_t used = 0;
};

// A file found missing, remembered by the name it was asked for together with its folder's
// identity: a file added to the folder (under any case of its name) changes the folder.
struct Missing {
  std::string dir;
  struct stat dirId;
};

struct Cache {
  std::mutex m;
  std::unordered_map<std::string, Entry> entries;
  std::unordered_map<std::string, Missing> missing;  // by the name as asked for
  uint64_t tick = 0;
};

Cache& TheCache() {
  static Cache* c = KeptForUnload(new Cache);
  return *c;
}

void LogRefused(const std::string& path, int err) {
  std::string why = err == EFBIG    ? "larger than " + std::to_string(kProfileLimit) + " bytes"
                    : err == EISDIR ? std::string("a folder")
                    : err == EINVAL ? std::string("not a regular file")
                                    : std::string(strerror(err));
  OutputDebugStringA(("[winapi] profile file " + path + " is not read: " + why).c_str());
}

// A file that is there and cannot be read until it is changed (its kind, its size, its
// permissions): told once, and read as missing until the file changes.
bool Refusal(int err) { return err == EFBIG || err == EISDIR || err == EINVAL || err == EACCES || err == EPERM; }

void Evict(Cache& c, const std::string& keep) {
  size_t total = 0;
  for (auto& [path, e] : c.entries) total += e.doc ? e.doc->Cost() + e.raw.capacity() : 0;
  while (c.entries.size() > 1 && (total > kCacheBudget || c.entries.size() > kCacheEntries)) {
    auto oldest = c.entries.end();
    for (auto it = c.entries.begin(); it != c.entries.end(); ++it)
      if (it->first != keep && (oldest == c.entries.end() || it->second.used < oldest->second.used)) oldest = it;
    if (oldest == c.entries.end()) break;
    if (oldest->second.doc) total -= oldest->second.doc->Cost() + oldest->second.raw.capacity();
    c.entries.erase(oldest);
  }
}

void Forget(const std::string& path) {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lk(c.m);
  c.entries.erase(path);
}

bool StillMissing(Cache& c, const std::string& name) {
  auto it = c.missing.find(name);
  if (it == c.missing.end()) return false;
  struct stat st;
  if (stat(it->second.dir.c_str(), &st) == 0 && SameFile(st, it->second.dirId)) return true;
  c.missing.erase(it);
  return false;
}

void RememberMissing(Cache& c, const std::string& name, const std::string& path) {
  // Only absolute names: a relative one depends on the working folder as well.
  if (name.empty() || name[0] != '/') return;
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return;
  std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || Racy(st)) return;
  if (c.missing.size() >= 4 * kCacheEntries) c.missing.clear();
  c.missing[name] = Missing{dir, st};
}

// The parsed file, or null with errno set (ENOENT and the like; a refused file once logged).
std::shared_ptr<const Doc> LoadFromDisk(const char* file) {
  const std::string name = SlashPath(file);
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lk(c.m);
  if (StillMissing(c, name)) {
    errno = ENOENT;
    return nullptr;
  }
  // A name that exists as written is its own native path (NativePath keeps it): the search
  // by case is needed only when it does not.
  struct stat st;
  std::string native;
  if (stat(name.c_str(), &st) != 0) {
    native = NativePath(file);
    if (stat(native.c_str(), &st) != 0) {
      int e = errno;
      c.entries.erase(native);
      if (e == ENOENT) RememberMissing(c, name, native);
      errno = e;
      return nullptr;
    }
  }
  const std::string& path = native.empty() ? name : native;
  auto it = c.entries.find(path);
  if (it != c.entries.end() && SameFile(it->second.id, st)) {
    it->second.used = ++c.tick;
    if (!it->second.doc) {
      errno = it->second.refusedErrno;
      return nullptr;
    }
    if (!it->second.racy) return it->second.doc;
  }
  std::string raw;
  struct stat fst;
  if (!ReadRegularFile(path, kProfileLimit, &raw, &fst)) {
    int e = errno;
    if (Refusal(e)) {
      LogRefused(path, e);
      Entry& r = c.entries[path];
      r = Entry{};
      r.id = st;
      r.refusedErrno = e;
      r.used = ++c.tick;
    } else {
      c.entries.erase(path);
    }
    errno = e;
    return nullptr;
  }
  Entry& e = c.entries[path];
  bool same = e.doc && SameFile(e.id, fst) && e.racy && e.raw == raw;
  if (!same) e.doc = Parse(raw);
  e.id = fst;
  e.refusedErrno = 0;
  e.racy = Racy(fst);
  e.raw = e.racy ? std::move(raw) : std::string();
  e.used = ++c.tick;
  std::shared_ptr<const Doc> doc = e.doc;
  Evict(c, path);
  return doc;
}

// ---- read batches ------------------------------------------------------------------------

// Counts the changes this process makes to files through the Windows-API functions; a batch
// that saw another count asks the disk again.
std::atomic<uint64_t> gFileChanges{0};

// A thread's batch of reads: each file name is looked up on the disk once, and later reads
// of the same name in the batch take that answer (the parse, or the error).
struct Batch {
  struct Answer {
    std::shared_ptr<const Doc> doc;
    int err = 0;
  };
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  unsigned depth = 0;
  uint64_t changes = 0;
  std::unordered_map<std::string, Answer, NameHash, std::equal_to<>> answers;  // by the name as asked for
  // The answer taken last: a batch mostly reads one file after another.
  const std::string* lastName = nullptr;
  const Answer* last = nullptr;
};

// The calling thread's batch; null outside one (a plain pointer: no set-up on each use).
thread_local Batch* tBatch = nullptr;

std::shared_ptr<const Doc> Load(const char* file) {
  Batch* b = tBatch;
  if (!b) return LoadFromDisk(file);
  const uint64_t changes = gFileChanges.load(std::memory_order_acquire);
  if (b->changes != changes) {
    b->answers.clear();
    b->last = nullptr;
    b->changes = changes;
  }
  if (!b->last || *b->lastName != file) {
    auto it = b->answers.find(std::string_view(file));
    if (it == b->answers.end()) {
      Batch::Answer a;
      a.doc = LoadFromDisk(file);
      a.err = a.doc ? 0 : errno;
      it = b->answers.emplace(file, std::move(a)).first;
    }
    b->lastName = &it->first;
    b->last = &it->second;
  }
  if (!b->last->doc) errno = b->last->err;
  return b->last->doc;
}

// The outcome of a read: a value, or a list of names (double-null-terminated on output).
struct ReadResult {
  bool list = false;
  std::vector<std::string> items;
  std::string value;                 // the default, when the key was not found
  std::shared_ptr<const Doc> doc;    // the file the value was found in
  std::string_view found;            // the value in doc's text
  std::string_view Value() const { return doc ? found : std::string_view(value); }
};

ReadResult Read(const char* app, const char* key, const char* def, const char* file) {
  ReadResult r;
  std::shared_ptr<const Doc> doc = file ? Load(file) : nullptr;
  if (!app || !key) {
    r.list = true;
    if (!doc) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return r;
    }
    if (!app) {
      for (auto& s : doc->sections) r.items.emplace_back(s.name);
    } else if (const Doc::Section* s = doc->Find(app)) {
      for (auto& k : s->keys) r.items.emplace_back(k);
    }
    SetLastError(ERROR_SUCCESS);
    return r;
  }
  const Doc::Section* s = doc ? doc->Find(app) : nullptr;
  if (s) {
    auto v = doc->values.find(KeyId{static_cast<size_t>(s - doc->sections.data()), key});
    if (v != doc->values.end()) {
      r.found = v->second;
      r.doc = std::move(doc);
      SetLastError(ERROR_SUCCESS);
      return r;
    }
  }
  {
    r.value = TrimRight(def ? def : "");
    SetLastError(ERROR_FILE_NOT_FOUND);
  }
  return r;
}

// ---- writing: the file's lines ---------------------------------------------------------

struct Line {
  std::string text;
  std::string end;  // "\r\n", "\n", "\r", or "" on a last line without one
};

struct Ini {
  Enc enc = Enc::Utf8;
  std::vector<Line> lines;
  std::string eol = "\r\n";  // for new lines
};

// Reads the file fresh (a write never trusts a cached parse); false with errno set.
bool LoadLines(const std::string& path, Ini* ini) {
  std::string raw;
  if (!ReadRegularFile(path, kProfileLimit, &raw)) {
    if (Refusal(errno)) {
      int e = errno;
      LogRefused(path, e);
      errno = e;
    }
    return false;
  }
  std::string text = Decode(raw, &ini->enc);
  ini->eol = text.find("\r\n") != std::string::npos ? "\r\n"
             : text.find('\n') != std::string::npos ? "\n"
             : text.find('\r') != std::string::npos ? "\r"
                                                    : "\r\n";
  ini->lines.clear();
  ForEachLine(text, [&](std::string_view line, size_t endLen) {
    ini->lines.push_back({std::string(line), std::string(line.data() + line.size(), endLen)});
  });
  return true;
}

std::string Encode(const Ini& ini) {
  std::string text;
  for (auto& l : ini.lines) text += l.text + l.end;
  switch (ini.enc) {
    case Enc::Utf8:
      return text;
    case Enc::Utf8Bom:
      return "\xEF\xBB\xBF" + text;
    case Enc::Utf16LE:
    case Enc::Utf16BE: {
      bool le = ini.enc == Enc::Utf16LE;
      std::string out = le ? "\xFF\xFE" : "\xFE\xFF";
      for (char16_t c : Utf8ToUtf16(text)) {
        char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        out += le ? lo : hi;
        out += le ? hi : lo;
      }
      return out;
    }
  }
  return text;
}

// First section header with this name; -1 when missing.
long FindSection(const Ini& ini, const std::string& name) {
  for (size_t i = 0; i < ini.lines.size(); ++i) {
    Parsed p = ParseLine(ini.lines[i].text);
    if (p.kind == LineKind::Section && IEq(p.name, name)) return static_cast<long>(i);
  }
  return -1;
}

size_t SectionEnd(const Ini& ini, size_t header) {
  size_t i = header + 1;
  while (i < ini.lines.size() && ParseLine(ini.lines[i].text).kind != LineKind::Section) ++i;
  return i;
}

long FindKey(const Ini& ini, long sec, const std::string& key, std::string* name) {
  if (sec < 0) return -1;
  size_t end = SectionEnd(ini, static_cast<size_t>(sec));
  for (size_t i = static_cast<size_t>(sec) + 1; i < end; ++i) {
    Parsed p = ParseLine(ini.lines[i].text);
    if (p.kind == LineKind::Key && IEq(p.name, key)) {
      if (name) *name = p.name;
      return static_cast<long>(i);
    }
  }
  return -1;
}

// Removes lines [from, to); a file without a final line end keeps having none.
void EraseLines(Ini* ini, size_t from, size_t to) {
  bool openEnd = to == ini->lines.size() && to > from && ini->lines.back().end.empty();
  ini->lines.erase(ini->lines.begin() + static_cast<long>(from), ini->lines.begin() + static_cast<long>(to));
  if (openEnd && !ini->lines.empty()) ini->lines.back().end.clear();
}

// Copy a result out in units of T (char or WCHAR) with the Windows truncation rules.
template <class T>
DWORD CopyResult(const ReadResult& r, T* buf, DWORD n, std::basic_string<T> (*conv)(const std::string&),
                 size_t (*cut)(const T*, size_t, size_t)) {
  if (!buf || n == 0) return 0;
  if (!r.list) {
    auto put = [&](const T* v, size_t len) {
      size_t k = cut(v, len, n - 1);
      memcpy(buf, v, k * sizeof(T));
      buf[k] = 0;
      return static_cast<DWORD>(k);
    };
    const std::string_view value = r.Value();
    if constexpr (std::is_same_v<T, char>) return put(value.data(), value.size());
    std::basic_string<T> v = conv(std::string(value));
    return put(v.data(), v.size());
  }
  std::basic_string<T> all;
  for (auto& it : r.items) {
    all += conv(it);
    all += T(0);
  }
  if (all.size() + 1 <= n) {
    memcpy(buf, all.data(), all.size() * sizeof(T));
    buf[all.size()] = 0;
    if (all.empty() && n > 1) buf[1] = 0;
    return static_cast<DWORD>(all.size());
  }
  if (n < 2) {
    buf[0] = 0;
    return 0;
  }
  memcpy(buf, all.data(), (n - 2) * sizeof(T));
  buf[n - 2] = 0;
  buf[n - 1] = 0;
  return n - 2;
}

std::string Same8(const std::string& s) { return s; }
std::u16string To16(const std::string& s) { return Utf8ToUtf16(s); }
size_t Cut8(const char* s, size_t len, size_t max) { return Utf8CutLen(s, len, max); }
size_t Cut16(const WCHAR* s, size_t len, size_t max) {
  if (len <= max) return len;
  size_t k = max;
  if (k > 0 && s[k - 1] >= 0xD800 && s[k - 1] <= 0xDBFF) --k;
  return k;
}

std::mutex& WriteMutex() {
  static std::mutex* m = KeptForUnload(new std::mutex);
  return *m;
}

bool HasLineBreak(const char* s) { return s && strpbrk(s, "\r\n") != nullptr; }

}  // namespace

void NoteFilesChanged() { gFileChanges.fetch_add(1, std::memory_order_acq_rel); }

}  // namespace vo

using namespace vo;

VO_EXTERN_C void VoProfile_Batch(BOOL begin) {
  Batch*& b = tBatch;
  if (begin) {
    if (!b) b = new Batch;
    ++b->depth;
  } else if (b && --b->depth == 0) {
    delete b;
    b = nullptr;
  }
}

VO_EXTERN_C DWORD GetPrivateProfileStringA(LPCSTR app, LPCSTR key, LPCSTR def, LPSTR buf, DWORD n, LPCSTR file) {
  ReadResult r = Read(app, key, def, file);
  DWORD err = GetLastError();
  DWORD k = CopyResult<char>(r, buf, n, Same8, Cut8);
  SetLastError(err);
  return k;
}

VO_EXTERN_C DWORD GetPrivateProfileStringW(LPCWSTR app, LPCWSTR key, LPCWSTR def, LPWSTR buf, DWORD n,
                                           LPCWSTR file) {
  std::string a = Utf16ToUtf8(app), k = Utf16ToUtf8(key), d = Utf16ToUtf8(def), f = Utf16ToUtf8(file);
  ReadResult r = Read(app ? a.c_str() : nullptr, key ? k.c_str() : nullptr, def ? d.c_str() : nullptr,
                      file ? f.c_str() : nullptr);
  DWORD err = GetLastError();
  DWORD got = CopyResult<WCHAR>(r, buf, n, To16, Cut16);
  SetLastError(err);
  return got;
}

VO_EXTERN_C UINT GetPrivateProfileIntA(LPCSTR app, LPCSTR key, INT nDefault, LPCSTR file) {
  if (!app || !key) return static_cast<UINT>(nDefault);
  ReadResult r = Read(app, key, "", file);
  const std::string_view v = r.Value();
  if (v.empty()) return static_cast<UINT>(nDefault);
  size_t i = 0;
  bool neg = false;
  if (v[i] == '-' || v[i] == '+') neg = v[i++] == '-';
  int base = 10;
  if (i + 1 < v.size() && v[i] == '0' && (v[i + 1] == 'x' || v[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  unsigned long long acc = 0;
  for (; i < v.size(); ++i) {
    int d;
    char c = v[i];
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    acc = acc * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    if (acc > 0xFFFFFFFFull) acc &= 0xFFFFFFFFull;  // wraps like the 32-bit result
  }
  UINT u = static_cast<UINT>(acc);
  return neg ? static_cast<UINT>(0u - u) : u;
}

VO_EXTERN_C DWORD GetPrivateProfileSectionA(LPCSTR app, LPSTR buf, DWORD n, LPCSTR file) {
  ReadResult r;
  r.list = true;
  std::shared_ptr<const Doc> doc = app && file ? Load(file) : nullptr;
  if (const Doc::Section* s = doc ? doc->Find(app) : nullptr) {
    std::string_view body(doc->text.data() + s->bodyBegin, s->bodyEnd - s->bodyBegin);
    ForEachLine(body, [&](std::string_view line, size_t) {
      LineKind k = ParseLine(line).kind;
      if (k == LineKind::Key || k == LineKind::Other) r.items.emplace_back(Trim(line));
    });
  }
  return CopyResult<char>(r, buf, n, Same8, Cut8);
}

VO_EXTERN_C BOOL WritePrivateProfileStringA(LPCSTR app, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!app) {
    if (!key && !value) return TRUE;  // flushing: every write reaches the file at once
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!file || !*file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A line break, a ']' in a section name or a '=' in a key would change the file's
  // structure instead of setting one value.
  if (HasLineBreak(app) || strchr(app, ']') || HasLineBreak(key) || (key && strchr(key, '=')) ||
      HasLineBreak(value)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(WriteMutex());
  Ini ini;
  std::string path = NativePath(file);
  if (!LoadLines(path, &ini)) {
    if (errno != ENOENT) {
      SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_INVALID_DATA);
      return FALSE;
    }
    if (!key || !value) return TRUE;  // nothing to delete
    ini = Ini{};
  }
  long sec = FindSection(ini, app);
  if (!key) {
    while (sec >= 0) {
      EraseLines(&ini, static_cast<size_t>(sec), SectionEnd(ini, static_cast<size_t>(sec)));
      sec = FindSection(ini, app);
    }
  } else if (!value) {
    long k;
    while ((k = FindKey(ini, sec, key, nullptr)) >= 0) EraseLines(&ini, static_cast<size_t>(k), static_cast<size_t>(k) + 1);
  } else {
    std::string name;
    long k = FindKey(ini, sec, key, &name);
    if (k >= 0) {
      ini.lines[static_cast<size_t>(k)].text = name + "=" + value;
    } else if (sec >= 0) {
      size_t end = SectionEnd(ini, static_cast<size_t>(sec));
      size_t at = static_cast<size_t>(sec) + 1;
      for (size_t i = at; i < end; ++i)
        if (ParseLine(ini.lines[i].text).kind != LineKind::Blank) at = i + 1;
      if (at == ini.lines.size()) ini.lines.back().end = ini.eol;  // appended after an open last line
      ini.lines.insert(ini.lines.begin() + static_cast<long>(at), Line{std::string(key) + "=" + value, ini.eol});
    } else {
      if (!ini.lines.empty() && ini.lines.back().end.empty()) {
        if (ini.lines.back().text.empty()) ini.lines.pop_back();
        else ini.lines.back().end = ini.eol;
      }
      ini.lines.push_back(Line{"[" + std::string(app) + "]", ini.eol});
      ini.lines.push_back(Line{std::string(key) + "=" + value, ini.eol});
    }
  }
  // An ini file kept as a link (to a shared or versioned copy) stays one: written through.
  bool written = WriteFileAtomic(path, Encode(ini), 0644, true, kFollowLink);
  int e = errno;
  Forget(path);
  NoteFilesChanged();
  errno = e;
  if (!written) {
    int e = errno;
    SetLastError(e == ENOENT || e == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
