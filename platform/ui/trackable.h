// Non-owning references that cannot dangle, and target-action.
//
// Every responder (view, controller), every delegate interface and every bar
// item is Trackable: it carries a life token. A WeakRef<T> keeps a plain T*
// together with a weak reference to that token and answers nullptr once the
// object is gone, so delegates and targets may be set with `this`, also from a
// constructor (where shared_from_this is not yet available).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace phone {

class Trackable {
 public:
  Trackable() : token_(std::make_shared<char>(0)) {}
  Trackable(const Trackable&) : token_(std::make_shared<char>(0)) {}
  Trackable& operator=(const Trackable&) { return *this; }
  virtual ~Trackable() = default;
  std::weak_ptr<void> lifeToken() const { return token_; }

 private:
  std::shared_ptr<char> token_;
};

template <class T>
class WeakRef {
 public:
  WeakRef() = default;
  WeakRef(std::nullptr_t) {}
  // From a plain pointer to a Trackable object.
  WeakRef(T* p) : ptr_(p) {
    if (p) token_ = tokenOf(p);
  }
  // From a shared pointer to anything.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  WeakRef(const std::shared_ptr<U>& p) : ptr_(p.get()), token_(std::weak_ptr<U>(p)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  WeakRef(const WeakRef<U>& o) : ptr_(o.get()), token_(o.token()) {}

  T* get() const { return ptr_ && !token_.expired() ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool is(const void* p) const { return get() == p; }
  const std::weak_ptr<void>& token() const { return token_; }
  void reset() {
    ptr_ = nullptr;
    token_.reset();
  }

 private:
  static std::weak_ptr<void> tokenOf(T* p) {
    if constexpr (std::is_base_of_v<Trackable, T>) {
      return static_cast<const Trackable*>(p)->lifeToken();
    } else {
      static_assert(std::is_base_of_v<Trackable, T>, "a plain pointer needs a Trackable object");
      return {};
    }
  }
  T* ptr_ = nullptr;
  std::weak_ptr<void> token_;
};

struct Event;

// The operation a control, a bar item or a gesture recogniser runs: it gets the
// sender (a Control, a BarButtonItem, a GestureRecognizer) and the event that
// caused it (none for bar items and recognisers).
using Action = std::function<void(Trackable* sender, const Event* event)>;

namespace detail {
template <class C, class R>
void invokeMember(C* t, R (C::*m)(), Trackable*, const Event*) {
  (t->*m)();
}
template <class C, class R, class S>
void invokeMember(C* t, R (C::*m)(S&), Trackable* sender, const Event*) {
  if (auto* s = dynamic_cast<S*>(sender)) (t->*m)(*s);
}
template <class C, class R, class S>
void invokeMember(C* t, R (C::*m)(S&, const Event*), Trackable* sender, const Event* e) {
  if (auto* s = dynamic_cast<S*>(sender)) (t->*m)(*s, e);
}
template <class C, class R, class S>
void invokeMember(C* t, R (C::*m)(S*), Trackable* sender, const Event*) {
  (t->*m)(dynamic_cast<S*>(sender));
}
template <class C, class R, class S>
void invokeMember(C* t, R (C::*m)(S*, const Event*), Trackable* sender, const Event* e) {
  (t->*m)(dynamic_cast<S*>(sender), e);
}
template <class M>
struct MemberClass;
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...)> {
  using type = C;
};
}  // namespace detail

// An Action that calls a member function of `target` while the target lives.
// The member (of T or of a base of T) may take nothing, (S&), (S&, const
// Event*), (S*) or (S*, const Event*), where S is the sender's class; with a
// reference, a sender of another class is not delivered.
template <class T, class M>
Action bindAction(T* target, M member) {
  WeakRef<T> ref(target);
  return [ref, member](Trackable* sender, const Event* event) {
    T* t = ref.get();
    if (!t) return;
    using C = typename detail::MemberClass<M>::type;
    detail::invokeMember(static_cast<C*>(t), member, sender, event);
  };
}

}  // namespace phone
