// Creation by class name, closed and compiled in: a name that data (a
// catalogue row, a menu entry, a callback registration) carries creates an
// object only when code registered a class under that name. There is one
// registry per base type:
//
//   ClassRegistry<BaseBO>::registerClass<DictionaryBO>("DictionaryBO");
//   std::shared_ptr<BaseBO> bo = ClassRegistry<BaseBO>::create(row.className);
//
// An unregistered name creates nothing; the caller logs it and skips it.
#pragma once

#include <concepts>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kiv {

template <class Base>
class ClassRegistry {
 public:
  // Registers T under `name`, created with plain initialisation. A name keeps
  // the class it was first registered with: answers false, and changes
  // nothing, when the name is taken (or empty).
  template <class T>
    requires std::derived_from<T, Base> && std::default_initializable<T>
  static bool registerClass(const std::string& name) {
    if (name.empty()) return false;
    std::lock_guard<std::mutex> guard(state().lock);
    return state().classes.emplace(name, +[]() -> std::shared_ptr<Base> { return std::make_shared<T>(); }).second;
  }

  // A new object of the class registered under `name`, or nothing.
  static std::shared_ptr<Base> create(const std::string& name) {
    Factory factory = nullptr;
    {
      std::lock_guard<std::mutex> guard(state().lock);
      auto it = state().classes.find(name);
      if (it == state().classes.end()) return nullptr;
      factory = it->second;
    }
    return factory();
  }

  // Takes the name back (tests that stand a class in for one not built
  // yet); answers whether it was registered.
  static bool unregisterClass(const std::string& name) {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().classes.erase(name) > 0;
  }

  static bool isRegistered(const std::string& name) {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().classes.count(name) > 0;
  }

 private:
  using Factory = std::shared_ptr<Base> (*)();
  struct State {
    std::mutex lock;
    std::map<std::string, Factory> classes;
  };
  // Made on first use, so registering from any start-up code is safe.
  static State& state() {
    static State s;
    return s;
  }
};

}  // namespace kiv
