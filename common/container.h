// Container: a growable array whose public indexes run from 1 to Count().
// Storage starts at 10 elements and doubles; every slot of the storage holds
// a constructed element, slots past the count hold default elements.
#ifndef COMMON_CONTAINER_H_
#define COMMON_CONTAINER_H_

#include <cstdint>

#include "common/failure_hook.h"

namespace common {

template <typename T>
class Container {
 public:
  Container() = default;
  Container(const Container& other) { *this = other; }
  Container& operator=(const Container& other) {
    if (this == &other) return *this;
    Clear();
    if (other.capacity_ > 0) {
      SetCapacity(other.capacity_);
      for (int32_t i = 0; i < other.count_; ++i) storage_[i] = other.storage_[i];
      count_ = other.count_;
    }
    return *this;
  }
  ~Container() { Clear(); }

  // Adds a copy of the element after the last one; returns its index.
  int32_t Append(const T& element) {
    if (storage_ == nullptr) SetCapacity(10);
    if (count_ == capacity_) SetCapacity(capacity_ * 2);
    storage_[count_] = element;
    ++count_;
    return count_;
  }

  // The element at a 1-based index; outside 1..Count() is an error.
  T& ObjectAt(int32_t index) {
    if (index < 1 || index > count_) CommonFail("Container::ObjectAt : index out of range");
    return storage_[index - 1];
  }
  const T& ObjectAt(int32_t index) const {
    if (index < 1 || index > count_) CommonFail("Container::ObjectAt : index out of range");
    return storage_[index - 1];
  }

  // Resizes the storage to n elements (never below the count); 0 clears.
  // A negative n is an error.
  void SetCapacity(int32_t n) {
    if (n < 0) CommonFail("Container::SetCapacity : negative capacity");
    if (n == 0) {
      Clear();
      return;
    }
    if (n < count_) n = count_;
    T* fresh = new T[n]();
    for (int32_t i = 0; i < count_; ++i) fresh[i] = storage_[i];
    delete[] storage_;
    storage_ = fresh;
    capacity_ = n;
  }

  void Clear() {
    delete[] storage_;
    storage_ = nullptr;
    count_ = 0;
    capacity_ = 0;
  }

  int32_t Count() const { return count_; }
  int32_t Capacity() const { return capacity_; }

 private:
  T* storage_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

}  // namespace common

#endif  // COMMON_CONTAINER_H_
