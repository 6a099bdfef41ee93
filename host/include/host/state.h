#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace host {

// Managed state: one object per type, registered before the application is built and never
// removed, so lookups need no lock.
class StateRegistry {
 public:
  // False when an object of that type is already registered.
  template <class T, class... Args>
  bool emplace(Args&&... args) {
    auto [it, inserted] = states_.try_emplace(typeid(T), nullptr);
    if (inserted) it->second = std::make_shared<T>(std::forward<Args>(args)...);
    return inserted;
  }

  template <class T>
  T* find() const {
    auto it = states_.find(typeid(T));
    return it == states_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace host
