// The class library's base: strings and their functions, sets, exceptions, TObject,
// TPersistent, lists, string lists, streams and ini files.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "vcl_property.h"
#include "windows.h"

using String = std::string;
using AnsiString = std::string;
using UnicodeString = std::string;
using WideString = std::u16string;
using NativeInt = intptr_t;
using Byte = uint8_t;
using Word = uint16_t;
using Cardinal = uint32_t;
using Integer = int32_t;
using TDateTime = double;

// ---------------------------------------------------------------------------------------
// Sets: TShiftState, TBorderIcons, TFontStyles, TOpenOptions ...
// ---------------------------------------------------------------------------------------
template <class E>
class Set {
 public:
  Set() = default;
  Set(std::initializer_list<E> l) { for (E e : l) bits_ |= bit(e); }
  Set& operator<<(E e) { bits_ |= bit(e); return *this; }
  Set& operator>>(E e) { bits_ &= ~bit(e); return *this; }
  bool Contains(E e) const { return (bits_ & bit(e)) != 0; }
  bool Empty() const { return bits_ == 0; }
  void Clear() { bits_ = 0; }
  Set operator+(const Set& o) const { Set s; s.bits_ = bits_ | o.bits_; return s; }
  Set operator*(const Set& o) const { Set s; s.bits_ = bits_ & o.bits_; return s; }
  Set operator-(const Set& o) const { Set s; s.bits_ = bits_ & ~o.bits_; return s; }
  bool operator==(const Set& o) const { return bits_ == o.bits_; }
  uint64_t ToInt() const { return bits_; }
  static Set FromInt(uint64_t v) { Set s; s.bits_ = v; return s; }

 private:
  static uint64_t bit(E e) { return uint64_t(1) << static_cast<unsigned>(e); }
  uint64_t bits_ = 0;
};

// ---------------------------------------------------------------------------------------
// Exceptions
// ---------------------------------------------------------------------------------------
class Exception : public std::exception {
 public:
  explicit Exception(const String& msg) : Message(msg) {}
  virtual ~Exception() = default;
  const char* what() const noexcept override { return Message.c_str(); }
  String ClassName() const;
  String Message;
};
class EConvertError : public Exception { using Exception::Exception; };
class EInvalidOperation : public Exception { using Exception::Exception; };
class EInvalidGraphic : public Exception { using Exception::Exception; };
class EInvalidGraphicOperation : public Exception { using Exception::Exception; };
class EListError : public Exception { using Exception::Exception; };
class EStringListError : public EListError { using EListError::EListError; };
class EFOpenError : public Exception { using Exception::Exception; };
class EFCreateError : public Exception { using Exception::Exception; };
class EReadError : public Exception { using Exception::Exception; };
class EIniFileException : public Exception { using Exception::Exception; };
class EComponentError : public Exception { using Exception::Exception; };
class EOutOfResources : public Exception { using Exception::Exception; };
class EAbort : public Exception { using Exception::Exception; };

// Raises the silent exception (the application's handler shows nothing for it).
[[noreturn]] void Abort();

// ---------------------------------------------------------------------------------------
// Events: TNotifyEvent and the others
// ---------------------------------------------------------------------------------------
// An event handler slot: assigned from a function object (a lambda, a std::function, another
// event) or nullptr, tested with `if (OnClick)`, called as OnClick(this), copied.  It is one
// pointer: the handler lives on the heap only while one is assigned (most controls have none
// for most of their events).  A handler may reassign or clear its own event while it runs:
// the running handler stays alive until it returns.
template <class Sig>
class TEvent;

namespace vcl_detail {
// The events that are members of a component (TComponentEvent) read as the TEvent they
// hold: they are never taken as a handler themselves.
template <class U> struct is_event_member : std::false_type {};
template <class U>
  requires requires { typename std::remove_cvref_t<U>::vcl_event_member_tag; }
struct is_event_member<U> : std::true_type {};
template <class U> inline constexpr bool is_event_member_v = is_event_member<U>::value;
}  // namespace vcl_detail

template <class R, class... Args>
class TEvent<R(Args...)> {
 public:
  using function_type = std::function<R(Args...)>;
  using result_type = R;

  TEvent() noexcept = default;
  TEvent(std::nullptr_t) noexcept {}
  TEvent(const TEvent& o) : b_(o.b_ ? new Block(o.b_->fn) : nullptr) {}
  TEvent(TEvent&& o) noexcept : b_(o.b_) { o.b_ = nullptr; }
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, TEvent> && !std::is_same_v<std::remove_cvref_t<F>, std::nullptr_t> &&
             !vcl_detail::is_event_member_v<F> && std::is_constructible_v<function_type, F &&>)
  TEvent(F&& f) {
    function_type fn(std::forward<F>(f));
    if (fn) b_ = new Block(std::move(fn));
  }
  ~TEvent() { Release(b_); }

  TEvent& operator=(const TEvent& o) { TEvent t(o); Swap(t); return *this; }
  TEvent& operator=(TEvent&& o) noexcept { TEvent t(std::move(o)); Swap(t); return *this; }
  TEvent& operator=(std::nullptr_t) noexcept { TEvent t; Swap(t); return *this; }
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, TEvent> && !std::is_same_v<std::remove_cvref_t<F>, std::nullptr_t> &&
             !vcl_detail::is_event_member_v<F> && std::is_constructible_v<function_type, F &&>)
  TEvent& operator=(F&& f) { TEvent t(std::forward<F>(f)); Swap(t); return *this; }

  explicit operator bool() const noexcept { return b_ != nullptr; }
  friend bool operator==(const TEvent& e, std::nullptr_t) noexcept { return e.b_ == nullptr; }

  // Calls the handler; std::bad_function_call when none is assigned.
  R operator()(Args... args) const {
    Block* b = b_;
    if (!b) throw std::bad_function_call();
    b->refs.fetch_add(1, std::memory_order_relaxed);
    struct Hold {
      Block* b;
      ~Hold() { Release(b); }
    } hold{b};
    return b->fn(std::forward<Args>(args)...);
  }

 private:
  struct Block {
    explicit Block(const function_type& f) : fn(f) {}
    explicit Block(function_type&& f) : fn(std::move(f)) {}
    std::atomic<int> refs{1};
    function_type fn;
  };
  static void Release(Block* b) noexcept {
    if (b && b->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete b;
  }
  void Swap(TEvent& o) noexcept { Block* t = b_; b_ = o.b_; o.b_ = t; }
  Block* b_ = nullptr;
};

// ---------------------------------------------------------------------------------------
// TObject, TPersistent
// ---------------------------------------------------------------------------------------
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
  // The C++ class name of the object ("TFormMain").
  String ClassName() const;
  // Called before the destructor chain runs (forms fire OnDestroy here).
  virtual void BeforeDestruction() {}
  // BeforeDestruction, then delete.  Owners free their components this way.
  void Free();
};

class TPersistent : public TObject {
 public:
  // Copies Source into this object; raises EConvertError when the kinds do not fit.
  virtual void Assign(TPersistent* Source);
 protected:
  virtual void AssignTo(TPersistent* Dest);
};

// ---------------------------------------------------------------------------------------
// TList: a list of untyped pointers
// ---------------------------------------------------------------------------------------
using TListSortCompare = int (*)(void* Item1, void* Item2);

class TList : public TObject {
 public:
  using ThisClass = TList;
  TList() = default;
  int Add(void* Item);
  void Insert(int Index, void* Item);
  void Delete(int Index);
  int Remove(void* Item);
  void* Extract(void* Item);
  int IndexOf(void* Item) const;
  void Clear();
  void Exchange(int Index1, int Index2);
  void Move(int CurIndex, int NewIndex);
  void Pack();
  void Sort(TListSortCompare Compare);
  void* First() const;
  void* Last() const;
  void* Get(int Index) const;
  void Put(int Index, void* Item);
  int GetCount() const { return (int)items_.size(); }
  void SetCount(int n);
  void* operator[](int Index) const { return Get(Index); }
  VCL_PROPERTY(int, Count, GetCount, SetCount);
  VCL_INDEXED(void*, Items, Get, Put);

 private:
  std::vector<void*> items_;
};

// ---------------------------------------------------------------------------------------
// TStrings / TStringList
// ---------------------------------------------------------------------------------------
enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent {
 public:
  using ThisClass = TStrings;
  TStrings() = default;

  virtual int Add(const String& S);
  virtual int AddObject(const String& S, TObject* AObject);
  void AddStrings(TStrings* Strings);
  virtual void Insert(int Index, const String& S);
  void InsertObject(int Index, const String& S, TObject* AObject);
  virtual void Delete(int Index);
  virtual void Clear();
  void Exchange(int Index1, int Index2);
  void Move(int CurIndex, int NewIndex);
  virtual int IndexOf(const String& S) const;  // without regard to case
  int IndexOfName(const String& Name) const;
  int IndexOfObject(TObject* AObject) const;
  void BeginUpdate() { ++update_; }
  void EndUpdate();
  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName) const;
  void Assign(TPersistent* Source) override;
  bool Equals(TStrings* Strings) const;

  String Get(int Index) const;
  virtual void Put(int Index, const String& S);
  TObject* GetObject(int Index) const;
  virtual void PutObject(int Index, TObject* AObject);
  int GetCount() const { return (int)items_.size(); }
  String GetText() const;   // lines joined with "\r\n", with a final line break
  void SetText(const String& Text);
  String GetCommaText() const;
  void SetCommaText(const String& Text);
  String GetDelimitedText() const;
  void SetDelimitedText(const String& Text);
  String GetName(int Index) const;
  String GetValue(const String& Name) const;
  void SetValue(const String& Name, const String& Value);
  String GetValueFromIndex(int Index) const;
  char GetDelimiter() const { return delimiter_; }
  void SetDelimiter(char c) { delimiter_ = c; }
  String operator[](int Index) const { return Get(Index); }

  VCL_PROPERTY_RO(int, Count, GetCount);
  VCL_INDEXED(String, Strings, Get, Put);
  VCL_INDEXED(TObject*, Objects, GetObject, PutObject);
  VCL_INDEXED_RO(String, Names, GetName);
  VCL_INDEXED_RO(String, ValueFromIndex, GetValueFromIndex);
  struct Values_Access_ {
    static String get(const void* o, String n) { return static_cast<const TStrings*>(o)->GetValue(n); }
    static void set(void* o, String n, const String& v) { static_cast<TStrings*>(o)->SetValue(n, v); }
    VCL_PROP_OWNER_(Values)
  };
  [[no_unique_address]] ::TIndexedProperty<String, Values_Access_, String> Values;
  VCL_PROPERTY(String, Text, GetText, SetText);
  VCL_PROPERTY(String, CommaText, GetCommaText, SetCommaText);
  VCL_PROPERTY(String, DelimitedText, GetDelimitedText, SetDelimitedText);
  VCL_PROPERTY(char, Delimiter, GetDelimiter, SetDelimiter);

  // Kinds of change reported to an owning control.
  enum class Change { Added, Inserted, Deleted, Cleared, Changed, Reset };

 protected:
  struct Item {
    String s;
    TObject* o = nullptr;
  };
  // Called after every change (index of the item concerned, -1 for whole-list changes).
  virtual void Changed(Change kind, int index);
  void CheckIndex(int Index) const;
  std::vector<Item> items_;
  int update_ = 0;
  char delimiter_ = ',';
};

class TStringList : public TStrings {
 public:
  using ThisClass = TStringList;
  TStringList() = default;
  int Add(const String& S) override;
  int AddObject(const String& S, TObject* AObject) override;
  void Insert(int Index, const String& S) override;
  int IndexOf(const String& S) const override;
  bool Find(const String& S, int& Index) const;
  void Sort();
  void CustomSort(int (*Compare)(TStringList* List, int Index1, int Index2));

  bool GetSorted() const { return sorted_; }
  void SetSorted(bool v);
  TDuplicates GetDuplicates() const { return dup_; }
  void SetDuplicates(TDuplicates d) { dup_ = d; }
  bool GetCaseSensitive() const { return case_; }
  void SetCaseSensitive(bool v) { case_ = v; }
  VCL_PROPERTY(bool, Sorted, GetSorted, SetSorted);
  VCL_PROPERTY(TDuplicates, Duplicates, GetDuplicates, SetDuplicates);
  VCL_PROPERTY(bool, CaseSensitive, GetCaseSensitive, SetCaseSensitive);
  std::function<void(TObject* Sender)> OnChange;

 protected:
  void Changed(Change kind, int index) override;
  int Compare(const String& a, const String& b) const;

 private:
  bool sorted_ = false;
  bool case_ = false;
  TDuplicates dup_ = dupIgnore;
};

// ---------------------------------------------------------------------------------------
// Streams (enough for pictures loaded from memory)
// ---------------------------------------------------------------------------------------
class TStream : public TObject {
 public:
  virtual int Read(void* Buffer, int Count) = 0;
  virtual int Write(const void* Buffer, int Count) = 0;
  virtual int64_t Seek(int64_t Offset, int Origin) = 0;  // soFromBeginning 0, current 1, end 2
  int64_t GetPosition() { return Seek(0, 1); }
  void SetPosition(int64_t p) { Seek(p, 0); }
  int64_t GetSize();
  void ReadBuffer(void* Buffer, int Count);
  void WriteBuffer(const void* Buffer, int Count);
  // Reads the rest of the stream.
  std::vector<uint8_t> ReadAll();
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  TMemoryStream(const void* data, size_t size);
  int Read(void* Buffer, int Count) override;
  int Write(const void* Buffer, int Count) override;
  int64_t Seek(int64_t Offset, int Origin) override;
  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName) const;
  void Clear();
  void SetSize(int64_t n);
  void* Memory() { return data_.data(); }
  const std::vector<uint8_t>& Bytes() const { return data_; }

 private:
  std::vector<uint8_t> data_;
  size_t pos_ = 0;
};

// ---------------------------------------------------------------------------------------
// Ini files, over the profile functions of the platform
// ---------------------------------------------------------------------------------------
class TIniFile : public TObject {
 public:
  explicit TIniFile(const String& FileName);
  String FileName;
  String ReadString(const String& Section, const String& Ident, const String& Default) const {
    return ReadString(Section.c_str(), Ident.c_str(), Default.c_str());
  }
  String ReadString(const char* Section, const char* Ident, const char* Default) const;
  // Decimal, or hexadecimal with "0x" or "$"; anything else gives Default.
  int ReadInteger(const String& Section, const String& Ident, int Default) const {
    return ReadInteger(Section.c_str(), Ident.c_str(), Default);
  }
  int ReadInteger(const char* Section, const char* Ident, int Default) const;
  bool ReadBool(const String& Section, const String& Ident, bool Default) const;
  void WriteString(const String& Section, const String& Ident, const String& Value);
  void WriteInteger(const String& Section, const String& Ident, int Value);
  void WriteBool(const String& Section, const String& Ident, bool Value);
  bool SectionExists(const String& Section) const;
  bool ValueExists(const String& Section, const String& Ident) const;
  void ReadSection(const String& Section, TStrings* Strings) const;
  void ReadSectionValues(const String& Section, TStrings* Strings) const;
  void EraseSection(const String& Section);
  void DeleteKey(const String& Section, const String& Ident);
  void UpdateFile() {}
};

// ---------------------------------------------------------------------------------------
// String and file-name functions
// ---------------------------------------------------------------------------------------
String IntToStr(int Value);
String IntToStr(long Value);
String IntToStr(long long Value);
String IntToStr(unsigned Value);
String IntToStr(unsigned long Value);
String IntToStr(unsigned long long Value);
String IntToHex(int64_t Value, int Digits);
// Decimal with optional sign, or hexadecimal with "$", "0x" or "0X"; leading blanks allowed.
// Raises EConvertError "'<text>' is not a valid integer value" otherwise (also on overflow).
int StrToInt(const String& S);
int StrToIntDef(const String& S, int Default);
bool TryStrToInt(const String& S, int& Value);
int64_t StrToInt64(const String& S);
int64_t StrToInt64Def(const String& S, int64_t Default);
bool TryStrToInt64(const String& S, int64_t& Value);
String FloatToStr(double Value);
double StrToFloat(const String& S);
String BoolToStr(bool B, bool UseBoolStrs = false);
// printf-style formatting.  Texts are passed as const char* (String::c_str()).
String Format(const char* Fmt, ...) __attribute__((format(printf, 1, 2)));
String FormatV(const char* Fmt, va_list Args);
String Trim(const String& S);
String TrimLeft(const String& S);
String TrimRight(const String& S);
String UpperCase(const String& S);
String LowerCase(const String& S);
String AnsiUpperCase(const String& S);
String AnsiLowerCase(const String& S);
int CompareText(const String& S1, const String& S2);   // without regard to case (ASCII)
int CompareStr(const String& S1, const String& S2);
int AnsiCompareText(const String& S1, const String& S2);
int AnsiCompareStr(const String& S1, const String& S2);
bool SameText(const String& S1, const String& S2);
bool AnsiSameText(const String& S1, const String& S2);
bool AnsiSameStr(const String& S1, const String& S2);
enum TReplaceFlag { rfReplaceAll, rfIgnoreCase };
using TReplaceFlags = Set<TReplaceFlag>;
String StringReplace(const String& S, const String& OldPattern, const String& NewPattern, TReplaceFlags Flags);
// 1-based position of Sub in S, 0 when absent.
int Pos(const String& Sub, const String& S);
int AnsiPos(const String& Sub, const String& S);
// 1-based substring as the class library's String::SubString.
String SubString(const String& S, int Index, int Count);
String QuotedStr(const String& S);
String StringOfChar(char C, int Count);
// File names: both '\\' and '/' separate.
String ExtractFilePath(const String& FileName);   // with the trailing separator
String ExtractFileDir(const String& FileName);    // without it
String ExtractFileName(const String& FileName);
String ExtractFileExt(const String& FileName);    // with the dot
String ChangeFileExt(const String& FileName, const String& Extension);
String IncludeTrailingPathDelimiter(const String& S);
String ExcludeTrailingPathDelimiter(const String& S);
bool FileExists(const String& FileName);
bool DirectoryExists(const String& Directory);
bool DeleteFile(const String& FileName);
String GetCurrentDir();
// Reads a whole file; raises EFOpenError when it cannot be opened.
std::vector<uint8_t> ReadFileBytes(const String& FileName);

// Conversions between UTF-8 and UTF-16.
WideString Utf8ToWide(const String& S);
String WideToUtf8(const WideString& S);
