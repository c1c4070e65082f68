// Properties with the class library's syntax.
//
//   Label1->Caption = "x";  String s = Edit1->Text;  Form->Left += 10;
//   if (CheckBox1->Checked) ...;  ComboBox1->Items->Strings[2] = "y";
//
// A property is a small member object that holds its owner and its thunks (a read-write
// property points to a pair its class shares): reading calls the owner's getter, writing
// calls its setter (which may fire events and notify the view).  The getters and setters are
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
// Text-valued properties keep the text c_str() handed out; the others keep nothing.
struct NoCache {};
template <class T> using CacheFor = std::conditional_t<std::is_same_v<T, std::string>, std::string, NoCache>;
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
    cache_ = self().get();
    return cache_.c_str();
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
  [[no_unique_address]] mutable vcl_detail::CacheFor<T> cache_{};
};

// The getter and setter of a read-write property: one pair for the class, shared by
// every object of it.
template <class T>
struct TPropertyThunks {
  T (*get)(const void*);
  void (*set)(void*, const T&);
};

// A read-write property.
template <class T>
class TProperty : public TPropOps<TProperty<T>, T> {
 public:
  TProperty(void* owner, const TPropertyThunks<T>* thunks) : o_(owner), t_(thunks) {}
  TProperty(const TProperty&) = delete;

  T get() const { return t_->get(o_); }
  void set(const T& v) const { t_->set(o_, v); }

  const TProperty& operator=(const T& v) const { set(v); return *this; }
  const TProperty& operator=(const TProperty& p) const { set(p.get()); return *this; }
  template <class U>
    requires(!std::is_same_v<std::decay_t<U>, T> && !vcl_detail::is_prop_v<U> && std::is_constructible_v<T, U &&>)
  const TProperty& operator=(U&& v) const { set(T(std::forward<U>(v))); return *this; }
  template <class D2, class T2>
  const TProperty& operator=(const TPropOps<D2, T2>& p) const { set(T(static_cast<const D2&>(p).get())); return *this; }

 private:
  void* o_;
  const TPropertyThunks<T>* t_;
};

// A read-only property.
template <class T>
class TPropertyRO : public TPropOps<TPropertyRO<T>, T> {
 public:
  using Getter = T (*)(const void*);
  TPropertyRO(const void* owner, Getter g) : o_(owner), g_(g) {}
  TPropertyRO(const TPropertyRO&) = delete;
  TPropertyRO& operator=(const TPropertyRO&) = delete;
  T get() const { return g_(o_); }

 private:
  const void* o_;
  Getter g_;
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

template <class T, class I = int>
class TIndexedProperty {
 public:
  using Getter = T (*)(const void*, I);
  using Setter = void (*)(void*, I, const T&);
  TIndexedProperty(void* owner, Getter g, Setter s) : o_(owner), g_(g), s_(s) {}
  TIndexedProperty(const TIndexedProperty&) = delete;
  TIndexedProperty& operator=(const TIndexedProperty&) = delete;
  TIndexedRef<T, I> operator[](I i) const { return TIndexedRef<T, I>(o_, i, g_, s_); }

 private:
  void* o_;
  Getter g_;
  Setter s_;
};

// An object-valued property (Font, Picture, Items): reads give the owned object; writing
// another object copies it with Assign, as the class library does.
template <class T>
class TObjectProp {
 public:
  using vcl_property_tag = void;
  using Getter = T* (*)(const void*);
  TObjectProp(const void* owner, Getter g) : o_(owner), g_(g) {}
  TObjectProp(const TObjectProp&) = delete;
  T* get() const { return g_(o_); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  operator T*() const { return get(); }
  template <class U>
  const TObjectProp& operator=(U* source) const { get()->Assign(source); return *this; }
  const TObjectProp& operator=(const TObjectProp& p) const { get()->Assign(p.get()); return *this; }
  template <class U>
  const TObjectProp& operator=(const TObjectProp<U>& p) const { get()->Assign(p.get()); return *this; }

 private:
  const void* o_;
  Getter g_;
};

// Declaring properties inside a class that has `using ThisClass = <the class>;`.
#define VCL_PROPERTY(T, Name, Getter, Setter)                                                                 \
  ::TProperty<T> Name{this, [] {                                                                              \
    static constexpr ::TPropertyThunks<T> thunks_{                                                            \
        [](const void* o_) -> T { return static_cast<const ThisClass*>(o_)->Getter(); },                    \
        [](void* o_, const ::std::type_identity_t<T>& v_) { static_cast<ThisClass*>(o_)->Setter(v_); }};     \
    return &thunks_;                                                                                          \
  }()}
#define VCL_PROPERTY_RO(T, Name, Getter) \
  ::TPropertyRO<T> Name{this, [](const void* o_) -> T { return static_cast<const ThisClass*>(o_)->Getter(); }}
#define VCL_INDEXED(T, Name, Getter, Setter)                                                          \
  ::TIndexedProperty<T> Name{this, [](const void* o_, int i_) -> T { return static_cast<const ThisClass*>(o_)->Getter(i_); }, \
                             [](void* o_, int i_, const ::std::type_identity_t<T>& v_) { static_cast<ThisClass*>(o_)->Setter(i_, v_); }}
#define VCL_INDEXED_RO(T, Name, Getter)                                                                              \
  ::TIndexedProperty<T> Name{this, [](const void* o_, int i_) -> T { return static_cast<const ThisClass*>(o_)->Getter(i_); }, \
                             nullptr}
#define VCL_OBJECT(T, Name, Getter) \
  ::TObjectProp<T> Name{this, [](const void* o_) -> T* { return static_cast<const ThisClass*>(o_)->Getter(); }}
