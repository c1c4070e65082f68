// Properties with the class library's syntax.
//
//   Label1->Caption = "x";  String s = Edit1->Text;  Form->Left += 10;
//   if (CheckBox1->Checked) ...;  ComboBox1->Items->Strings[2] = "y";
//
// A property is an empty member object that takes no room in its owner: its type knows
// the owner's getter and setter and where in the owner it lies, so it finds the owner from
// its own address.  Reading calls the owner's getter, writing calls its setter (which may
// fire events and notify the view).  The getters and setters are ordinary public member
// functions too (GetLeft/SetLeft, ...), for the places where a property cannot be used
// (taking an address, passing to a template).
#pragma once

#include <concepts>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

template <class D, class T> class TPropOps;

namespace vcl_detail {
template <class U> struct is_prop : std::false_type {};
template <class U>
  requires requires { typename std::decay_t<U>::vcl_property_tag; }
struct is_prop<U> : std::true_type {};
template <class U> inline constexpr bool is_prop_v = is_prop<std::decay_t<U>>::value;
template <class U> concept NotProp = !is_prop_v<U>;
// The text a text-valued property's c_str() handed out, kept until that property is read
// with c_str() again or goes.  A property object with room of its own (an indexed element)
// keeps it in a member allocated at the first c_str(); the properties that are members of
// their owner keep it in one table for all (KeepPropertyText), by their address and type,
// since they have no room and most are never asked.
class TextCache {
 public:
  TextCache() = default;
  TextCache(const TextCache&) noexcept {}
  TextCache& operator=(const TextCache&) noexcept { return *this; }
  ~TextCache() { delete s_; }
  const char* Keep(std::string v) const {
    if (s_)
      *s_ = std::move(v);
    else
      s_ = new std::string(std::move(v));
    return s_->c_str();
  }

 private:
  mutable std::string* s_ = nullptr;
};
// Prop is the property's address, Kind tells apart the properties that share one (an empty
// member may lie at the same address as another of a different type).
const char* KeepPropertyText(const void* Prop, const void* Kind, std::string Text);
void ForgetPropertyText(const void* Prop, const void* Kind) noexcept;
// One address per accessor type, to tell its properties from those of others.
template <class A> inline constexpr char KindOf = 0;
struct NoCache {};
}  // namespace vcl_detail

// Operators shared by every property-like object D whose value type is T.  D provides
// T get() const and void set(const T&) const.
template <class D, class T>
class TPropOps {
 public:
  using vcl_property_tag = void;
  using value_type = T;

  operator T() const { return self().get(); }
  T operator()() const { return self().get(); }

  // Pointer-valued properties: Label->Parent->Width, Image->Picture->Width.
  T operator->() const requires std::is_pointer_v<T> { return self().get(); }
  // Integers kept in pointer slots: (int)Items->Objects[i], (intptr_t)Item->Data.
  template <class I>
    requires(std::is_pointer_v<T> && std::is_integral_v<I>)
  explicit operator I() const { return (I)(intptr_t)self().get(); }

  // Text-valued properties: the calls a String offers most often.  The text stays valid
  // until the property is read again.
  const char* c_str() const requires std::is_same_v<T, std::string> {
    return self().KeepText(self().get());
  }
  std::size_t length() const requires std::is_same_v<T, std::string> { return self().get().size(); }
  std::size_t size() const requires std::is_same_v<T, std::string> { return self().get().size(); }
  int Length() const requires std::is_same_v<T, std::string> { return (int)self().get().size(); }
  bool empty() const requires std::is_same_v<T, std::string> { return self().get().empty(); }
  bool IsEmpty() const requires std::is_same_v<T, std::string> { return self().get().empty(); }

  template <class U> const D& operator+=(const U& u) const { self().set(self().get() + u); return self(); }
  template <class U> const D& operator-=(const U& u) const { self().set(self().get() - u); return self(); }
  template <class U> const D& operator*=(const U& u) const { self().set(self().get() * u); return self(); }
  template <class U> const D& operator/=(const U& u) const { self().set(self().get() / u); return self(); }
  template <class U> const D& operator|=(const U& u) const { self().set(self().get() | u); return self(); }
  template <class U> const D& operator&=(const U& u) const { self().set(self().get() & u); return self(); }
  template <class U> const D& operator^=(const U& u) const { self().set(self().get() ^ u); return self(); }
  const D& operator++() const requires std::is_arithmetic_v<T> { self().set(self().get() + 1); return self(); }
  const D& operator--() const requires std::is_arithmetic_v<T> { self().set(self().get() - 1); return self(); }
  T operator++(int) const requires std::is_arithmetic_v<T> { T v = self().get(); self().set(v + 1); return v; }
  T operator--(int) const requires std::is_arithmetic_v<T> { T v = self().get(); self().set(v - 1); return v; }

  // Comparisons and arithmetic with plain values (the standard string operators are
  // templates and would not see the conversion).
  template <vcl_detail::NotProp U>
  friend auto operator==(const D& a, const U& b) -> decltype(std::declval<T>() == b) { return a.get() == b; }
  template <class D2, class T2>
  friend bool operator==(const D& a, const TPropOps<D2, T2>& b) { return a.get() == static_cast<const D2&>(b).get(); }
#define VCL_PROP_BINOP(op)                                                                       \
  template <vcl_detail::NotProp U>                                                             \
  friend auto operator op(const D& a, const U& b) -> decltype(std::declval<T>() op b) {        \
    return a.get() op b;                                                                       \
  }                                                                                            \
  template <vcl_detail::NotProp U>                                                             \
  friend auto operator op(const U& a, const D& b) -> decltype(a op std::declval<T>()) {        \
    return a op b.get();                                                                       \
  }                                                                                            \
  template <class D2, class T2>                                                                \
  friend auto operator op(const D& a, const TPropOps<D2, T2>& b)                               \
      -> decltype(std::declval<T>() op std::declval<T2>()) {                                   \
    return a.get() op static_cast<const D2&>(b).get();                                         \
  }
  VCL_PROP_BINOP(<)
  VCL_PROP_BINOP(>)
  VCL_PROP_BINOP(<=)
  VCL_PROP_BINOP(>=)
  VCL_PROP_BINOP(+)
  VCL_PROP_BINOP(-)
  VCL_PROP_BINOP(*)
  VCL_PROP_BINOP(/)
  VCL_PROP_BINOP(%)
  VCL_PROP_BINOP(&)
  VCL_PROP_BINOP(|)
  VCL_PROP_BINOP(^)
#undef VCL_PROP_BINOP

 protected:
  TPropOps() = default;
  TPropOps(const TPropOps&) = default;
  const D& self() const { return static_cast<const D&>(*this); }
};

// The text-valued properties among the members of an owner keep their c_str() text in the
// shared table (see vcl_detail::TextCache), and take it out when they go.
template <class D, class T, class A>
class TMemberPropOps : public TPropOps<D, T> {
 public:
  const char* KeepText(std::string v) const {
    return vcl_detail::KeepPropertyText(this, &vcl_detail::KindOf<A>, std::move(v));
  }

 protected:
  TMemberPropOps() = default;
  ~TMemberPropOps() requires std::is_same_v<T, std::string> { vcl_detail::ForgetPropertyText(this, &vcl_detail::KindOf<A>); }
  ~TMemberPropOps() = default;
};

// A read-write property.  A is the property's accessor type (one per property, made by
// VCL_PROPERTY): static T get(const void*), static void set(void*, const T&), and static
// const void* owner(const void*), the owner of the property at the given address.  The
// property itself holds nothing.
template <class T, class A>
class TProperty : public TMemberPropOps<TProperty<T, A>, T, A> {
 public:
  TProperty() = default;
  TProperty(const TProperty&) = delete;

  T get() const { return A::get(A::owner(this)); }
  void set(const T& v) const { A::set(const_cast<void*>(A::owner(this)), v); }

  const TProperty& operator=(const T& v) const { set(v); return *this; }
  const TProperty& operator=(const TProperty& p) const { set(p.get()); return *this; }
  template <class U>
    requires(!std::is_same_v<std::decay_t<U>, T> && !vcl_detail::is_prop_v<U> && std::is_constructible_v<T, U &&>)
  const TProperty& operator=(U&& v) const { set(T(std::forward<U>(v))); return *this; }
  template <class D2, class T2>
  const TProperty& operator=(const TPropOps<D2, T2>& p) const { set(T(static_cast<const D2&>(p).get())); return *this; }
};

// A read-only property: A has static T get(const void*) and owner, as above.
template <class T, class A>
class TPropertyRO : public TMemberPropOps<TPropertyRO<T, A>, T, A> {
 public:
  TPropertyRO() = default;
  TPropertyRO(const TPropertyRO&) = delete;
  TPropertyRO& operator=(const TPropertyRO&) = delete;
  T get() const { return A::get(A::owner(this)); }
};

// One element of an indexed property (Items->Strings[i], Items->Objects[i]).
template <class T, class I = int>
class TIndexedRef : public TPropOps<TIndexedRef<T, I>, T> {
 public:
  using Getter = T (*)(const void*, I);
  using Setter = void (*)(void*, I, const T&);
  TIndexedRef(void* o, I i, Getter g, Setter s) : o_(o), i_(i), g_(g), s_(s) {}
  TIndexedRef(const TIndexedRef&) = default;
  T get() const { return g_(o_, i_); }
  void set(const T& v) const {
    if (!s_) throw std::logic_error("read-only indexed property");
    s_(o_, i_, v);
  }
  const TIndexedRef& operator=(const T& v) const { set(v); return *this; }
  const TIndexedRef& operator=(const TIndexedRef& r) const { set(r.get()); return *this; }
  template <class U>
    requires(!std::is_same_v<std::decay_t<U>, T> && !vcl_detail::is_prop_v<U> && std::is_constructible_v<T, U &&>)
  const TIndexedRef& operator=(U&& v) const { set(T(std::forward<U>(v))); return *this; }
  template <class D2, class T2>
  const TIndexedRef& operator=(const TPropOps<D2, T2>& p) const { set(T(static_cast<const D2&>(p).get())); return *this; }
  const char* KeepText(std::string v) const { return cache_.Keep(std::move(v)); }

 private:
  void* o_;
  I i_;
  Getter g_;
  Setter s_;
  [[no_unique_address]] std::conditional_t<std::is_same_v<T, std::string>, vcl_detail::TextCache, vcl_detail::NoCache> cache_{};
};

// An indexed property: A has static T get(const void*, I) and, when writable,
// static void set(void*, I, const T&).
template <class T, class A, class I = int>
class TIndexedProperty {
 public:
  TIndexedProperty() = default;
  TIndexedProperty(const TIndexedProperty&) = delete;
  TIndexedProperty& operator=(const TIndexedProperty&) = delete;
  TIndexedRef<T, I> operator[](I i) const {
    void* o = const_cast<void*>(A::owner(this));
    if constexpr (requires { &A::set; })
      return TIndexedRef<T, I>(o, i, &A::get, &A::set);
    else
      return TIndexedRef<T, I>(o, i, &A::get, nullptr);
  }
};

// An object-valued property (Font, Picture, Items): reads give the owned object; writing
// another object copies it with Assign, as the class library does.
// A has static T* get(const void*).
template <class T, class A>
class TObjectProp {
 public:
  using vcl_property_tag = void;
  TObjectProp() = default;
  TObjectProp(const TObjectProp&) = delete;
  T* get() const { return A::get(A::owner(this)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  operator T*() const { return get(); }
  template <class U>
  const TObjectProp& operator=(U* source) const { get()->Assign(source); return *this; }
  const TObjectProp& operator=(const TObjectProp& p) const { get()->Assign(p.get()); return *this; }
  template <class U, class A2>
  const TObjectProp& operator=(const TObjectProp<U, A2>& p) const { get()->Assign(p.get()); return *this; }
};

namespace vcl_detail {
struct SizeProbe {
  static int get(const void*) { return 0; }
  static void set(void*, const int&) {}
  static const void* owner(const void* p) { return p; }
};
}  // namespace vcl_detail
// A property takes no room of its own: declared [[no_unique_address]], it shares its address
// with the owner's other members.
static_assert(std::is_empty_v<TProperty<int, vcl_detail::SizeProbe>>);
static_assert(std::is_empty_v<TProperty<std::string, vcl_detail::SizeProbe>>);

// Declaring properties inside a class that has `using ThisClass = <the class>;`.  Each
// property gets an accessor type of its own, Name_Access_, whose functions call the owner's
// getter and setter (their bodies see the whole class, so the getter may come later) and
// find the owner from the property's address and its place in the class.  The place is
// taken with offsetof, which the compilers we build with give for every class without
// virtual bases (the class library's classes have none); the warning that the standard
// promises it only for standard-layout classes is silenced here and nowhere else.
#define VCL_PROP_OWNER_(Name)                                                                    \
  static const void* owner(const void* p_) {                                                     \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")     \
    constexpr ::std::size_t at_ = offsetof(ThisClass, Name);                                     \
    _Pragma("GCC diagnostic pop")                                                                \
    return static_cast<const char*>(p_) - at_;                                                   \
  }
#define VCL_PROPERTY(T, Name, Getter, Setter)                                                    \
  struct Name##_Access_ {                                                                        \
    static T get(const void* o_) { return static_cast<const ThisClass*>(o_)->Getter(); }        \
    static void set(void* o_, const ::std::type_identity_t<T>& v_) { static_cast<ThisClass*>(o_)->Setter(v_); } \
    VCL_PROP_OWNER_(Name)                                                                        \
  };                                                                                             \
  [[no_unique_address]] ::TProperty<T, Name##_Access_> Name
#define VCL_PROPERTY_RO(T, Name, Getter)                                                         \
  struct Name##_Access_ {                                                                        \
    static T get(const void* o_) { return static_cast<const ThisClass*>(o_)->Getter(); }        \
    VCL_PROP_OWNER_(Name)                                                                        \
  };                                                                                             \
  [[no_unique_address]] ::TPropertyRO<T, Name##_Access_> Name
// A read-only property whose getter is not const (it may create what it returns).
#define VCL_PROPERTY_RO_MUTABLE(T, Name, Getter)                                                 \
  struct Name##_Access_ {                                                                        \
    static T get(const void* o_) { return const_cast<ThisClass*>(static_cast<const ThisClass*>(o_))->Getter(); } \
    VCL_PROP_OWNER_(Name)                                                                        \
  };                                                                                             \
  [[no_unique_address]] ::TPropertyRO<T, Name##_Access_> Name
#define VCL_INDEXED(T, Name, Getter, Setter)                                                     \
  struct Name##_Access_ {                                                                        \
    static T get(const void* o_, int i_) { return static_cast<const ThisClass*>(o_)->Getter(i_); } \
    static void set(void* o_, int i_, const ::std::type_identity_t<T>& v_) { static_cast<ThisClass*>(o_)->Setter(i_, v_); } \
    VCL_PROP_OWNER_(Name)                                                                        \
  };                                                                                             \
  [[no_unique_address]] ::TIndexedProperty<T, Name##_Access_> Name
#define VCL_INDEXED_RO(T, Name, Getter)                                                          \
  struct Name##_Access_ {                                                                        \
    static T get(const void* o_, int i_) { return static_cast<const ThisClass*>(o_)->Getter(i_); } \
    VCL_PROP_OWNER_(Name)                                                                        \
  };                                                                                             \
  [[no_unique_address]] ::TIndexedProperty<T, Name##_Access_> Name
#define VCL_OBJECT(T, Name, Getter)                                                              \
  struct Name##_Access_ {                                                                        \
    static T* get(const void* o_) { return static_cast<const ThisClass*>(o_)->Getter(); }       \
    VCL_PROP_OWNER_(Name)                                                                        \
  };                                                                                             \
  [[no_unique_address]] ::TObjectProp<T, Name##_Access_> Name
