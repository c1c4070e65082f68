// TPersistent, TList, TStrings, TStringList, streams, TIniFile.
#include <algorithm>
#include <cstring>
#include <fstream>

#include "vcl_core.h"

// ---------------------------------------------------------------------------------------
void TPersistent::Assign(TPersistent* Source) {
  // A non-null Source decides how to copy itself into this object. A null Source falls through to
  // AssignTo(this), where Dest == this makes the message read "Cannot assign a nil to a <this
  // class>".
  if (Source) {
    Source->AssignTo(this);
    return;
  }
  AssignTo(this);
}
void TPersistent::AssignTo(TPersistent* Dest) {
  String from = "nil";
  // Dest == this only arises from Assign(nullptr), so it marks a null source rather than a real
  // self-copy.
  if (Dest != this) from = ClassName();
  throw EConvertError("Cannot assign a " + from + " to a " + Dest->ClassName());
}

// ---------------------------------------------------------------------------------------
static void ListIndexError(int i) { throw EListError("List index out of bounds (" + IntToStr(i) + ")"); }

int TList::Add(void* item) {
  items_.push_back(item);
  return (int)items_.size() - 1;
}
void TList::Insert(int i, void* item) {
  // Insert accepts i == size, which appends. Delete, Get and Put reject it.
  if (i < 0 || i > (int)items_.size()) ListIndexError(i);
  items_.insert(items_.begin() + i, item);
}
void TList::Delete(int i) {
  if (i < 0 || i >= (int)items_.size()) ListIndexError(i);
  items_.erase(items_.begin() + i);
}
int TList::Remove(void* item) {
  int i = IndexOf(item);
  if (i >= 0) Delete(i);
  return i;
}
// Returns the item itself when it was present and removed, otherwise nullptr.
void* TList::Extract(void* item) { return Remove(item) >= 0 ? item : nullptr; }
int TList::IndexOf(void* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : (int)(it - items_.begin());
}
void TList::Clear() { items_.clear(); }
void TList::Exchange(int a, int b) {
  if (a < 0 || a >= (int)items_.size()) ListIndexError(a);
  if (b < 0 || b >= (int)items_.size()) ListIndexError(b);
  std::swap(items_[a], items_[b]);
}
void TList::Move(int cur, int to) {
  // The element is taken out before it is re-inserted, so `to` indexes the list shortened by one.
  // For [A,B,C], Move(0,2) removes A to give [B,C], then inserts at 2 to give [B,C,A].
  if (cur == to) return;
  void* p = Get(cur);
  Delete(cur);
  Insert(to, p);
}
// Drops every null entry and keeps the order of the rest.
void TList::Pack() { items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end()); }
void TList::Sort(TListSortCompare cmp) {
  // The caller's three-way compare is turned into a strict less-than. stable_sort keeps equal
  // items in their existing order.
  std::stable_sort(items_.begin(), items_.end(), [cmp](void* a, void* b) { return cmp(a, b) < 0; });
}
void* TList::First() const { return Get(0); }
// On an empty list this asks for index -1, so it throws like any other bad index.
void* TList::Last() const { return Get((int)items_.size() - 1); }
void* TList::Get(int i) const {
  if (i < 0 || i >= (int)items_.size()) ListIndexError(i);
  return items_[i];
}
void TList::Put(int i, void* item) {
  if (i < 0 || i >= (int)items_.size()) ListIndexError(i);
  items_[i] = item;
}
void TList::SetCount(int n) {
  if (n < 0) ListIndexError(n);
  // Growing pads with nullptr. Shrinking discards the tail.
  items_.resize((size_t)n, nullptr);
}

// ---------------------------------------------------------------------------------------
void TStrings::CheckIndex(int i) const {
  if (i < 0 || i >= (int)items_.size()) throw EStringListError("List index out of bounds (" + IntToStr(i) + ")");
}
// Does nothing here, so a plain TStrings never notifies. TStringList overrides it to fire
// OnChange.
void TStrings::Changed(Change, int) {}
int TStrings::Add(const String& s) { return AddObject(s, nullptr); }
int TStrings::AddObject(const String& s, TObject* o) {
  int i = (int)items_.size();
  items_.push_back({s, o});
  // Notification happens after the item is stored, so a handler can already read it at index i.
  Changed(Change::Added, i);
  return i;
}
void TStrings::AddStrings(TStrings* other) {
  if (!other) return;
  BeginUpdate();
  for (int i = 0; i < other->GetCount(); ++i) AddObject(other->Get(i), other->GetObject(i));
  EndUpdate();
}
void TStrings::Insert(int i, const String& s) {
  // Same bounds rule as TList::Insert: i == size appends.
  if (i < 0 || i > (int)items_.size()) throw EStringListError("List index out of bounds (" + IntToStr(i) + ")");
  items_.insert(items_.begin() + i, {s, nullptr});
  Changed(Change::Inserted, i);
}
void TStrings::InsertObject(int i, const String& s, TObject* o) {
  Insert(i, s);
  items_[i].o = o;
}
void TStrings::Delete(int i) {
  CheckIndex(i);
  items_.erase(items_.begin() + i);
  Changed(Change::Deleted, i);
}
void TStrings::Clear() {
  // An already empty list returns early and sends no Cleared notification.
  if (items_.empty()) return;
  items_.clear();
  Changed(Change::Cleared, -1);
}
void TStrings::Exchange(int a, int b) {
  CheckIndex(a);
  CheckIndex(b);
  std::swap(items_[a], items_[b]);
  // A swap is reported as a whole-list Reset, not as two item changes.
  Changed(Change::Reset, -1);
}
void TStrings::Move(int cur, int to) {
  CheckIndex(cur);
  // `to` must be an existing index. After the erase, inserting at `to` puts the moved item at
  // exactly that final index.
  CheckIndex(to);
  Item it = items_[cur];
  items_.erase(items_.begin() + cur);
  items_.insert(items_.begin() + to, it);
  Changed(Change::Reset, -1);
}
int TStrings::IndexOf(const String& s) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (SameText(items_[i].s, s)) return (int)i;
  return -1;
}
int TStrings::IndexOfName(const String& name) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    size_t eq = items_[i].s.find('=');
    // Only text before the first '=' counts as the name, compared without case. Lines without '='
    // never match.
    if (eq != String::npos && SameText(items_[i].s.substr(0, eq), name)) return (int)i;
  }
  return -1;
}
int TStrings::IndexOfObject(TObject* o) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].o == o) return (int)i;
  return -1;
}
void TStrings::EndUpdate() {
  // A call with no open BeginUpdate does nothing. Only the outermost EndUpdate sends a single
  // Reset.
  if (update_ > 0 && --update_ == 0) Changed(Change::Reset, -1);
}
void TStrings::LoadFromFile(const String& fileName) {
  std::vector<uint8_t> b = ReadFileBytes(fileName);
  String s(b.begin(), b.end());
  // A leading UTF-8 byte-order mark is removed so it does not become part of the first line.
  if (s.size() >= 3 && (uint8_t)s[0] == 0xEF && (uint8_t)s[1] == 0xBB && (uint8_t)s[2] == 0xBF) s.erase(0, 3);
  SetText(s);
}
void TStrings::SaveToFile(const String& fileName) const {
  std::ofstream f(fileName, std::ios::binary | std::ios::trunc);
  if (!f) throw EFCreateError("Cannot create file \"" + fileName + "\"");
  // Each line, the last one included, ends in CRLF. An empty list writes an empty file.
  String t = GetText();
  f.write(t.data(), (std::streamsize)t.size());
}
void TStrings::Assign(TPersistent* src) {
  if (auto* s = dynamic_cast<TStrings*>(src)) {
    if (s == this) return;
    BeginUpdate();
    // Object pointers are copied as pointers, so both lists then refer to the same objects.
    items_ = s->items_;
    delimiter_ = s->delimiter_;
    // Sent inside the update bracket, so a TStringList handler is not called here. Only the
    // closing EndUpdate can notify.
    Changed(Change::Cleared, -1);
    EndUpdate();
    return;
  }
  // Anything other than a TStrings goes through the generic path: src->AssignTo(this), or the
  // "nil" error when src is null.
  TPersistent::Assign(src);
}
bool TStrings::Equals(TStrings* o) const {
  if (!o || o->GetCount() != GetCount()) return false;
  for (int i = 0; i < GetCount(); ++i)
    if (o->Get(i) != Get(i)) return false;
  return true;
}
String TStrings::Get(int i) const {
  CheckIndex(i);
  return items_[i].s;
}
void TStrings::Put(int i, const String& s) {
  CheckIndex(i);
  items_[i].s = s;
  Changed(Change::Changed, i);
}
TObject* TStrings::GetObject(int i) const {
  CheckIndex(i);
  return items_[i].o;
}
void TStrings::PutObject(int i, TObject* o) {
  CheckIndex(i);
  // Replacing the object sends no change notification, unlike Put.
  items_[i].o = o;
}
String TStrings::GetText() const {
  String r;
  // GetText then SetText round-trips. "a\r\nb" gives "a\r\nb\r\n", which splits back into "a","b".
  for (auto& it : items_) r += it.s + "\r\n";
  return r;
}
void TStrings::SetText(const String& t) {
  BeginUpdate();
  Clear();
  size_t pos = 0;
  // A lone CR, a lone LF and a CRLF each end one line. A trailing break adds no empty item, so
  // "a\n\nb\n" gives "a","","b".
  while (pos < t.size()) {
    size_t e = t.find_first_of("\r\n", pos);
    if (e == String::npos) {
      Add(t.substr(pos));
      break;
    }
    Add(t.substr(pos, e - pos));
    // A CR directly followed by LF is consumed as a single break, not as two.
    if (t[e] == '\r' && e + 1 < t.size() && t[e + 1] == '\n') ++e;
    pos = e + 1;
  }
  EndUpdate();
}
String TStrings::GetDelimitedText() const {
  String r;
  for (size_t i = 0; i < items_.size(); ++i) {
    const String& s = items_[i].s;
    if (i) r += delimiter_;
    // Items that are empty, or that contain a space, a quote or the delimiter, are quoted with
    // embedded quotes doubled. With ',' the items {a, b c, x"y, ""} give a,"b c","x""y","".
    bool quote = s.empty() || s.find_first_of(String(" \"") + delimiter_) != String::npos;
    if (quote) r += "\"" + StringReplace(s, "\"", "\"\"", TReplaceFlags{rfReplaceAll}) + "\"";
    else r += s;
  }
  return r;
}
void TStrings::SetDelimitedText(const String& t) {
  BeginUpdate();
  Clear();
  size_t i = 0, n = t.size();
  while (i < n) {
    while (i < n && (unsigned char)t[i] <= ' ' && t[i] != delimiter_) ++i;
    if (i >= n) break;
    String item;
    // Inside quotes a doubled quote stands for one quote. Text after the closing quote, up to the
    // next delimiter, is dropped.
    if (t[i] == '"') {
      ++i;
      while (i < n) {
        if (t[i] == '"') {
          if (i + 1 < n && t[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += t[i++];
      }
      while (i < n && t[i] != delimiter_) ++i;
    } else {
      while (i < n && t[i] != delimiter_ && !(delimiter_ == ',' && t[i] == ' ')) item += t[i++];
      while (i < n && t[i] == ' ' && delimiter_ != ' ') ++i;
    }
    // Adjacent delimiters produce an empty item, so "a,,b" gives "a","","b". A trailing delimiter
    // adds nothing, so "a," gives just "a".
    Add(item);
    // In the unquoted comma case a space also ends an item, so "a b,c" splits into "a","b","c".
    if (i < n && t[i] == delimiter_) ++i;
  }
  EndUpdate();
}
String TStrings::GetCommaText() const {
  TStrings tmp;
  // Works on a temporary plain TStrings copy, so the comma rules apply without touching this
  // list's delimiter or sending notifications.
  tmp.items_ = items_;
  tmp.delimiter_ = ',';
  return tmp.GetDelimitedText();
}
void TStrings::SetCommaText(const String& t) {
  char d = delimiter_;
  // The delimiter is switched only for the parse and then restored.
  delimiter_ = ',';
  SetDelimitedText(t);
  delimiter_ = d;
}
String TStrings::GetName(int i) const {
  String s = Get(i);
  size_t eq = s.find('=');
  return eq == String::npos ? String() : s.substr(0, eq);
}
String TStrings::GetValue(const String& name) const {
  int i = IndexOfName(name);
  if (i < 0) return String();
  // Everything after the first '=' is the value, so "k=a=b" gives "a=b".
  return items_[i].s.substr(items_[i].s.find('=') + 1);
}
String TStrings::GetValueFromIndex(int i) const {
  String s = Get(i);
  size_t eq = s.find('=');
  return eq == String::npos ? String() : s.substr(eq + 1);
}
void TStrings::SetValue(const String& name, const String& value) {
  int i = IndexOfName(name);
  // An empty value removes the name's line instead of storing "name=". A missing name then does
  // nothing.
  if (value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  if (i < 0) Add(name + "=" + value);
  else Put(i, name + "=" + value);
}

// ---------------------------------------------------------------------------------------
int TStringList::Compare(const String& a, const String& b) const { return case_ ? CompareStr(a, b) : CompareText(a, b); }
bool TStringList::Find(const String& s, int& index) const {
  // Binary search over a list that must already be ordered by Compare. When nothing matches, index
  // ends as the insertion point: for [a,c], finding b gives 1.
  int lo = 0, hi = (int)items_.size() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = Compare(items_[mid].s, s);
    if (c < 0) lo = mid + 1;
    else {
      // On a match the search keeps going left. With duplicates accepted it lands on the leftmost
      // equal item: for [a,b,b,c], finding b gives 1.
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Setting lo = mid while hi = mid-1 ends the loop at once, with index at this match.
        if (dup_ != dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}
int TStringList::AddObject(const String& s, TObject* o) {
  // Unsorted lists just append. Sorted ones insert at the position Find computes.
  if (!sorted_) return TStrings::AddObject(s, o);
  int i;
  if (Find(s, i)) {
    if (dup_ == dupIgnore) return i;
    if (dup_ == dupError) throw EStringListError("String list does not allow duplicates");
  }
  // With dupAccept the new string goes before any equal ones already present.
  items_.insert(items_.begin() + i, {s, o});
  Changed(Change::Inserted, i);
  return i;
}
int TStringList::Add(const String& s) { return AddObject(s, nullptr); }
void TStringList::Insert(int i, const String& s) {
  // Positional insertion would break the order that Find relies on, so sorted lists refuse it.
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  TStrings::Insert(i, s);
}
int TStringList::IndexOf(const String& s) const {
  if (!sorted_) {
    for (size_t i = 0; i < items_.size(); ++i)
      if (Compare(items_[i].s, s) == 0) return (int)i;
    return -1;
  }
  int i;
  return Find(s, i) ? i : -1;
}
void TStringList::Sort() {
  std::stable_sort(items_.begin(), items_.end(), [this](const Item& a, const Item& b) { return Compare(a.s, b.s) < 0; });
  Changed(Change::Reset, -1);
}
void TStringList::CustomSort(int (*cmp)(TStringList*, int, int)) {
  // Sort an index permutation with the caller's function, then apply it.
  std::vector<int> idx(items_.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = (int)i;
  std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return cmp(this, a, b) < 0; });
  std::vector<Item> out;
  for (int i : idx) out.push_back(items_[i]);
  items_ = std::move(out);
  Changed(Change::Reset, -1);
}
void TStringList::SetSorted(bool v) {
  if (v == sorted_) return;
  // The list is sorted before the flag is set, so Find never sees an unsorted list marked sorted.
  // Clearing the flag leaves the current order.
  if (v) Sort();
  sorted_ = v;
}
void TStringList::Changed(Change, int) {
  // Suppressed during BeginUpdate. A batch reports once, through the Reset that EndUpdate sends.
  if (update_ == 0 && OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------------------
int64_t TStream::GetSize() {
  // Origins are 0 = start, 1 = current, 2 = end. The current position is saved and restored, so
  // measuring the size does not move the stream.
  int64_t p = Seek(0, 1);
  int64_t n = Seek(0, 2);
  Seek(p, 0);
  return n;
}
void TStream::ReadBuffer(void* b, int n) {
  if (Read(b, n) != n) throw EReadError("Stream read error");
}
void TStream::WriteBuffer(const void* b, int n) {
  // A short write is reported as EFCreateError.
  if (Write(b, n) != n) throw EFCreateError("Stream write error");
}
std::vector<uint8_t> TStream::ReadAll() {
  std::vector<uint8_t> out;
  uint8_t buf[65536];
  for (;;) {
    // Reads from the current position in 64 KiB chunks until Read returns 0 or less.
    int n = Read(buf, sizeof buf);
    if (n <= 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}
TMemoryStream::TMemoryStream(const void* d, size_t n) : data_((const uint8_t*)d, (const uint8_t*)d + n) {}
int TMemoryStream::Read(void* b, int n) {
  // Reading at or past the end returns 0, which is what ends ReadAll's loop.
  if (n <= 0 || pos_ >= data_.size()) return 0;
  size_t k = std::min((size_t)n, data_.size() - pos_);
  std::memcpy(b, data_.data() + pos_, k);
  pos_ += k;
  return (int)k;
}
int TMemoryStream::Write(const void* b, int n) {
  if (n <= 0) return 0;
  // Writing past the end grows the buffer. After Seek(10,0) on 4 bytes, a 2-byte write gives 12
  // bytes, with bytes 4..9 zero-filled by resize.
  if (pos_ + (size_t)n > data_.size()) data_.resize(pos_ + (size_t)n);
  std::memcpy(data_.data() + pos_, b, (size_t)n);
  pos_ += (size_t)n;
  return n;
}
int64_t TMemoryStream::Seek(int64_t off, int origin) {
  // Any origin other than 0 or 1 is treated as relative to the end.
  int64_t base = origin == 0 ? 0 : origin == 1 ? (int64_t)pos_ : (int64_t)data_.size();
  int64_t p = base + off;
  // Positions before the start clamp to 0. Positions past the end are kept, and a later Write
  // fills the gap.
  if (p < 0) p = 0;
  pos_ = (size_t)p;
  return p;
}
void TMemoryStream::LoadFromFile(const String& f) {
  data_ = ReadFileBytes(f);
  pos_ = 0;
}
void TMemoryStream::SaveToFile(const String& f) const {
  std::ofstream o(f, std::ios::binary | std::ios::trunc);
  if (!o) throw EFCreateError("Cannot create file \"" + f + "\"");
  o.write((const char*)data_.data(), (std::streamsize)data_.size());
}
void TMemoryStream::Clear() {
  data_.clear();
  pos_ = 0;
}
void TMemoryStream::SetSize(int64_t n) {
  data_.resize((size_t)std::max<int64_t>(n, 0));
  // Shrinking below the current position pulls the position back to the new end.
  if (pos_ > data_.size()) pos_ = data_.size();
}

// ---------------------------------------------------------------------------------------
TIniFile::TIniFile(const String& fileName) : FileName(fileName) {}

String TIniFile::ReadString(const char* sect, const char* ident, const char* def) const {
  // A null text fails as making a String of it does.
  for (const char* s : {sect, ident, def})
    if (!s) (void)String(s);
  char buf[2048];  // the answer is cut to this, as it always was
  DWORD n = GetPrivateProfileStringA(sect, ident, def, buf, (DWORD)sizeof buf, FileName.c_str());
  return String(buf, std::min<size_t>(n, sizeof buf));
}
int TIniFile::ReadInteger(const char* sect, const char* ident, int def) const {
  // An empty default lets a missing key be told apart. Both a missing key and non-numeric text
  // return def.
  String s = ReadString(sect, ident, "");
  if (s.empty()) return def;
  return StrToIntDef(s, def);
}
bool TIniFile::ReadBool(const String& sect, const String& ident, bool def) const {
  // Any nonzero number reads as true, so "2" is true. Unparseable text falls back to def.
  return ReadInteger(sect, ident, def ? 1 : 0) != 0;
}
void TIniFile::WriteString(const String& sect, const String& ident, const String& value) {
  if (!WritePrivateProfileStringA(sect.c_str(), ident.c_str(), value.c_str(), FileName.c_str()))
    throw EIniFileException("Unable to write to " + FileName);
}
void TIniFile::WriteInteger(const String& sect, const String& ident, int value) { WriteString(sect, ident, IntToStr(value)); }
// Booleans are stored as "1"/"0", which ReadBool reads back through ReadInteger.
void TIniFile::WriteBool(const String& sect, const String& ident, bool value) { WriteString(sect, ident, value ? "1" : "0"); }
void TIniFile::ReadSectionValues(const String& sect, TStrings* out) const {
  std::vector<char> buf(65536);
  // The result is a run of NUL-terminated "key=value" lines ending at an empty string, capped by
  // the 64 KiB buffer.
  DWORD n = GetPrivateProfileSectionA(sect.c_str(), buf.data(), (DWORD)buf.size(), FileName.c_str());
  out->BeginUpdate();
  out->Clear();
  size_t i = 0;
  // Stops at the returned length or at the first empty string, whichever comes first.
  while (i < n && i < buf.size() && buf[i]) {
    String line(buf.data() + i);
    out->Add(line);
    i += line.size() + 1;
  }
  out->EndUpdate();
}
void TIniFile::ReadSection(const String& sect, TStrings* out) const {
  TStringList values;
  ReadSectionValues(sect, &values);
  out->BeginUpdate();
  out->Clear();
  for (int i = 0; i < values.GetCount(); ++i) {
    String s = values.Get(i);
    size_t eq = s.find('=');
    // The key is the text before the first '=', trimmed. A line without '=' is trimmed whole.
    out->Add(Trim(eq == String::npos ? s : s.substr(0, eq)));
  }
  out->EndUpdate();
}
bool TIniFile::SectionExists(const String& sect) const {
  std::vector<char> buf(4);
  // A present section answers with its lines; probe through the section reader.
  TStringList values;
  ReadSectionValues(sect, &values);
  // Only a section with at least one line is reported present.
  if (values.GetCount() > 0) return true;
  // An empty but present section: ask for a key that cannot exist with two defaults.
  return false;
}
bool TIniFile::ValueExists(const String& sect, const String& ident) const {
  TStringList keys;
  ReadSection(sect, &keys);
  // The lookup goes through TStringList::IndexOf, so key matching follows that list's Compare and
  // case setting.
  return keys.IndexOf(ident) >= 0;
}
void TIniFile::EraseSection(const String& sect) {
  // A null key tells the profile API to delete the whole section.
  if (!WritePrivateProfileStringA(sect.c_str(), nullptr, nullptr, FileName.c_str()))
    throw EIniFileException("Unable to write to " + FileName);
}
void TIniFile::DeleteKey(const String& sect, const String& ident) {
  // A null value deletes the key. The result is not checked, so this never throws.
  WritePrivateProfileStringA(sect.c_str(), ident.c_str(), nullptr, FileName.c_str());
}
