#pragma once
// The inputs of one gate of a function: a list of signal indices that keeps up to two of them in
// place and only more on the heap. Nearly every gate of a real netlist has one or two inputs, and
// a function of millions of gates would otherwise spend a heap block (and its bookkeeping) on each.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace lcs::tool {

class GateInputs {
 public:
  GateInputs() = default;
  GateInputs(std::initializer_list<int> v) { assign(v.begin(), v.size()); }
  GateInputs(const std::vector<int>& v) { assign(v.data(), v.size()); }  // NOLINT: a list alike
  GateInputs(const GateInputs& o) { assign(o.data(), o.size_); }
  GateInputs(GateInputs&& o) noexcept { take(o); }
  GateInputs& operator=(const GateInputs& o) {
    if (this != &o) {
      GateInputs copy(o);
      release();
      take(copy);
    }
    return *this;
  }
  GateInputs& operator=(GateInputs&& o) noexcept {
    if (this != &o) {
      release();
      take(o);
    }
    return *this;
  }
  ~GateInputs() { release(); }

  void push_back(int x) {
    if (size_ == capacity()) grow(std::max<std::uint32_t>(4, size_ * 2));
    data()[size_++] = x;
  }
  void clear() { size_ = 0; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  int& operator[](size_t i) { return data()[i]; }
  int operator[](size_t i) const { return data()[i]; }
  int front() const { return data()[0]; }
  int back() const { return data()[size_ - 1]; }
  int* begin() { return data(); }
  int* end() { return data() + size_; }
  const int* begin() const { return data(); }
  const int* end() const { return data() + size_; }
  int* data() { return heap_cap_ ? heap_ : local_; }
  const int* data() const { return heap_cap_ ? heap_ : local_; }
  bool operator==(const GateInputs& o) const {
    return std::equal(begin(), end(), o.begin(), o.end());
  }

 private:
  static constexpr std::uint32_t kLocal = 2;
  std::uint32_t capacity() const { return heap_cap_ ? heap_cap_ : kLocal; }
  void assign(const int* v, size_t n) {
    if (n > kLocal) grow(static_cast<std::uint32_t>(n));
    std::copy_n(v, n, data());
    size_ = static_cast<std::uint32_t>(n);
  }
  void grow(std::uint32_t cap) {
    int* bigger = new int[cap];
    std::copy_n(data(), size_, bigger);
    release();
    heap_ = bigger;
    heap_cap_ = cap;
  }
  void release() {
    if (heap_cap_) delete[] heap_;
    heap_cap_ = 0;
  }
  void take(GateInputs& o) {
    size_ = o.size_;
    heap_cap_ = o.heap_cap_;
    if (heap_cap_)
      heap_ = o.heap_;
    else
      std::copy_n(o.local_, kLocal, local_);
    o.heap_cap_ = 0;
    o.size_ = 0;
  }

  std::uint32_t size_ = 0;
  std::uint32_t heap_cap_ = 0;  // 0: the inputs are in local_
  union {
    int local_[kLocal] = {0, 0};
    int* heap_;
  };
};

}  // namespace lcs::tool
