// Properties with the class library's syntax.
//
//   Label1->Caption = "x";  String s = Edit1->Text;  Form->Left += 10;
//   if (CheckBox1->Checked) ...;  ComboBox1->Items->Strings[2] = "y";
//
// A property is a small member object that holds only its owner (its type knows the
// owner's getter and setter): reading calls the owner's getter, writing calls its setter (which may fire events and notify the view).  The getters and setters are
// ordinary public member functions too (GetLeft/SetLeft, ...), for the places where a
// property cannot be used (taking an address, passing to a template).
#pragma once

#include <concepts>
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
// Text-valued properties keep the text c_str() handed out, in a string allocated at the first
// c_str() (most are never asked); the others keep nothing.  A copy starts without one.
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
struct NoCache {};
template <class T> using CacheFor = std::conditional_t<std::is_same_v<T, std::string>, TextCache, NoCache>;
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
    return cache_.Keep(self().get());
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
  [[no_unique_address]] vcl_detail::CacheFor<T> cache_{};
};

// A read-write property.  A is the property's accessor type (one per property, made by
// VCL_PROPERTY): static T get(const void*) and static void set(void*, const T&).  The
// property itself holds only its owner.
template <class T, class A>
class TProperty : public TPropOps<TProperty<T, A>, T> {
 public:
  explicit TProperty(void* owner) : o_(owner) {}
  TProperty(const TProperty&) = delete;

  T get() const { return A::get(o_); }
  void set(const T& v) const { A::set(o_, v); }

  const TProperty& operator=(const T& v) const { set(v); return *this; }
  const TProperty& operator=(const TProperty& p) const { set(p.get()); return *this; }
  template <class U>
    requires(!std::is_same_v<std::decay_t<U>, T> && !vcl_detail::is_prop_v<U> && std::is_constructible_v<T, U &&>)
  const TProperty& operator=(U&& v) const { set(T(std::forward<U>(v))); return *this; }
  template <class D2, class T2>
  const TProperty& operator=(const TPropOps<D2, T2>& p) const { set(T(static_cast<const D2&>(p).get())); return *this; }

 private:
  void* o_;
};

// A read-only property: A has static T get(const void*).
template <class T, class A>
class TPropertyRO : public TPropOps<TPropertyRO<T, A>, T> {
 public:
  explicit TPropertyRO(const void* owner) : o_(owner) {}
  TPropertyRO(const TPropertyRO&) = delete;
  TPropertyRO& operator=(const TPropertyRO&) = delete;
  T get() const { return A::get(o_); }

 private:
  const void* o_;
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

 private:
  void* o_;
  I i_;
  Getter g_;
  Setter s_;
};

// An indexed property: A has static T get(const void*, I) and, when writable,
// static void set(void*, I, const T&).
template <class T, class A, class I = int>
class TIndexedProperty {
 public:
  explicit TIndexedProperty(void* owner) : o_(owner) {}
  TIndexedProperty(const TIndexedProperty&) = delete;
  TIndexedProperty& operator=(const TIndexedProperty&) = delete;
  TIndexedRef<T, I> operator[](I i) const {
    if constexpr (requires { &A::set; })
      return TIndexedRef<T, I>(o_, i, &A::get, &A::set);
    else
      return TIndexedRef<T, I>(o_, i, &A::get, nullptr);
  }

 private:
  void* o_;
};

// An object-valued property (Font, Picture, Items): reads give the owned object; writing
// another object copies it with Assign, as the class library does.
// A has static T* get(const void*).
template <class T, class A>
class TObjectProp {
 public:
  using vcl_property_tag = void;
  explicit TObjectProp(const void* owner) : o_(owner) {}
  TObjectProp(const TObjectProp&) = delete;
  T* get() const { return A::get(o_); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  operator T*() const { return get(); }
  template <class U>
  const TObjectProp& operator=(U* source) const { get()->Assign(source); return *this; }
  const TObjectProp& operator=(const TObjectProp& p) const { get()->Assign(p.get()); return *this; }
  template <class U, class A2>
  const TObjectProp& operator=(const TObjectProp<U, A2>& p) const { get()->Assign(p.get()); return *this; }

 private:
  const void* o_;
};

namespace vcl_detail {
struct SizeProbe {
  static int get(const void*) { return 0; }
  static void set(void*, const int&) {}
};
}  // namespace vcl_detail
// A property is its owner's address and nothing more (a text property adds its c_str() text).
static_assert(sizeof(TProperty<int, vcl_detail::SizeProbe>) == sizeof(void*));

// Declaring properties inside a class that has `using ThisClass = <the class>;`.  Each
// property gets an accessor type of its own, Name_Access_, whose functions call the owner's
// getter and setter (their bodies see the whole class, so the getter may come later).
#define VCL_PROPERTY(T, Name, Getter, Setter)                                                    \
  struct Name##_Access_ {                                                                        \
    static T get(const void* o_) { return static_cast<const ThisClass*>(o_)->Getter(); }        \
    static void set(void* o_, const ::std::type_identity_t<T>& v_) { static_cast<ThisClass*>(o_)->Setter(v_); } \
  };                                                                                             \
  ::TProperty<T, Name##_Access_> Name { this }
#define VCL_PROPERTY_RO(T, Name, Getter)                                                         \
  struct Name##_Access_ {                                                                        \
    static T get(const void* o_) { return static_cast<const ThisClass*>(o_)->Getter(); }        \
  };                                                                                             \
  ::TPropertyRO<T, Name##_Access_> Name { this }
// A read-only property whose getter is not const (it may create what it returns).
#define VCL_PROPERTY_RO_MUTABLE(T, Name, Getter)                                                 \
  struct Name##_Access_ {                                                                        \
    static T get(const void* o_) { return const_cast<ThisClass*>(static_cast<const ThisClass*>(o_))->Getter(); } \
  };                                                                                             \
  ::TPropertyRO<T, Name##_Access_> Name { this }
#define VCL_INDEXED(T, Name, Getter, Setter)                                                     \
  struct Name##_Access_ {                                                                        \
    static T get(const void* o_, int i_) { return static_cast<const ThisClass*>(o_)->Getter(i_); } \
    static void set(void* o_, int i_, const ::std::type_identity_t<T>& v_) { static_cast<ThisClass*>(o_)->Setter(i_, v_); } \
  };                                                                                             \
  ::TIndexedProperty<T, Name##_Access_> Name { this }
#define VCL_INDEXED_RO(T, Name, Getter)                                                          \
  struct Name##_Access_ {                                                                        \
    static T get(const void* o_, int i_) { return static_cast<const ThisClass*>(o_)->Getter(i_); } \
  };                                                                                             \
  ::TIndexedProperty<T, Name##_Access_> Name { this }
#define VCL_OBJECT(T, Name, Getter)                                                              \
  struct Name##_Access_ {                                                                        \
    static T* get(const void* o_) { return static_cast<const ThisClass*>(o_)->Getter(); }       \
  };                                                                                             \
  ::TObjectProp<T, Name##_Access_> Name { this }
