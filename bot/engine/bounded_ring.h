// A ring of the latest values with a fixed capacity: pushing onto a full
// ring drops the oldest value, so memory never grows with the input.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace corvane {

template <class T>
class CBoundedRing {
 public:
  explicit CBoundedRing(std::size_t capacity = 1) { SetCapacity(capacity); }

  std::size_t Capacity() const { return capacity_; }
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }

  // Keeps the newest values that fit; a capacity of 0 counts as 1.
  void SetCapacity(std::size_t capacity) {
    if (capacity == 0) capacity = 1;
    if (capacity == capacity_) return;
    std::vector<T> kept;
    std::size_t keep = size_ < capacity ? size_ : capacity;
    kept.reserve(capacity);
    for (std::size_t i = keep; i-- > 0;) kept.push_back(std::move(Newest(i)));
    values_ = std::move(kept);
    capacity_ = capacity;
    size_ = keep;
    next_ = keep % capacity_;
  }

  void Push(T value) {
    if (values_.size() < capacity_) {
      values_.push_back(std::move(value));
    } else {
      values_[next_] = std::move(value);
    }
    next_ = (next_ + 1) % capacity_;
    if (size_ < capacity_) ++size_;
  }

  // The i-th newest value: 0 is the latest pushed.
  T& Newest(std::size_t i) { return values_[(next_ + capacity_ - 1 - i) % capacity_]; }
  const T& Newest(std::size_t i) const {
    return values_[(next_ + capacity_ - 1 - i) % capacity_];
  }

  void Clear() {
    values_.clear();
    size_ = 0;
    next_ = 0;
  }

 private:
  std::vector<T> values_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
  std::size_t next_ = 0;  // where the next value goes
};

}  // namespace corvane
