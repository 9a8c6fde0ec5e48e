#pragma once
// A list that copies of a model share until one of them changes it.
//
// The undo history keeps whole states of the circuit, the recovery writer takes one to its
// thread, and the file's structure is kept to tell a changed circuit at close: with a list of
// its own in each, a large circuit was held four or five times over. A copy of a SharedList
// only shares the list; the first change through any copy gives that copy a list of its own
// (the others keep the old one unchanged), so each copy behaves exactly as a std::vector would.
//
// Reading goes through the const members and never copies. Every non-const member that hands
// out something to write through (operator[], begin, back, data, edit ...) first makes the list
// the copy's own, so a reference taken from it stays valid only until the list is shared again
// (the model copied): as with a vector, keep no reference into a model across copying it.
//
// A list is shared across threads only to be read (the recovery writer): the thread that changes
// a copy is the one that made the copies, and a list no other copy holds any more is changed in
// place only after that holder's last read (the acquire below pairs with the release of the
// holder's reference count).

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace lcs {

template <class T>
class SharedList {
 public:
  using vector_type = std::vector<T>;
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = typename vector_type::iterator;
  using const_iterator = typename vector_type::const_iterator;

  SharedList() = default;
  SharedList(vector_type v) { *this = std::move(v); }  // NOLINT(google-explicit-constructor)
  SharedList(std::initializer_list<T> l) : SharedList(vector_type(l)) {}
  SharedList(size_type n, const T& x) : SharedList(vector_type(n, x)) {}
  template <class It>
  SharedList(It first, It last) : SharedList(vector_type(first, last)) {}

  SharedList& operator=(vector_type v) {
    if (v.empty() && v.capacity() == 0)
      p_.reset();
    else
      p_ = std::make_shared<vector_type>(std::move(v));
    return *this;
  }
  SharedList& operator=(std::initializer_list<T> l) { return *this = vector_type(l); }

  // Reading.
  const vector_type& get() const { return p_ ? *p_ : empty_list(); }
  operator const vector_type&() const { return get(); }  // NOLINT(google-explicit-constructor)
  size_type size() const { return p_ ? p_->size() : 0; }
  bool empty() const { return size() == 0; }
  size_type capacity() const { return p_ ? p_->capacity() : 0; }
  const T& operator[](size_type i) const { return (*p_)[i]; }
  const T& at(size_type i) const { return get().at(i); }
  const T& front() const { return get().front(); }
  const T& back() const { return get().back(); }
  const T* data() const { return get().data(); }
  const_iterator begin() const { return get().begin(); }
  const_iterator end() const { return get().end(); }
  const_iterator cbegin() const { return get().begin(); }
  const_iterator cend() const { return get().end(); }
  // Whether both hold the very same list (then they are equal without a look at the entries).
  bool shares_with(const SharedList& o) const { return p_ == o.p_; }
  // How many copies hold this list (0 for an empty list that never had one).
  long holders() const { return p_.use_count(); }
  // A copy with a list of its own.
  SharedList own_copy() const { return SharedList(get()); }

  // Writing: the list is this copy's own from here on.
  vector_type& edit() {
    if (!p_) {
      p_ = std::make_shared<vector_type>();
    } else if (p_.use_count() != 1) {
      p_ = std::make_shared<vector_type>(*p_);
    } else {
      std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *p_;
  }
  T& operator[](size_type i) { return edit()[i]; }
  T& at(size_type i) { return edit().at(i); }
  T& front() { return edit().front(); }
  T& back() { return edit().back(); }
  T* data() { return edit().data(); }
  iterator begin() { return edit().begin(); }
  iterator end() { return edit().end(); }
  void push_back(const T& x) { edit().push_back(x); }
  void push_back(T&& x) { edit().push_back(std::move(x)); }
  template <class... A>
  T& emplace_back(A&&... a) {
    return edit().emplace_back(std::forward<A>(a)...);
  }
  void pop_back() { edit().pop_back(); }
  void resize(size_type n) {
    if (n != size()) edit().resize(n);
  }
  void resize(size_type n, const T& x) {
    if (n != size()) edit().resize(n, x);
  }
  void reserve(size_type n) { edit().reserve(n); }
  template <class... A>
  void assign(A&&... a) {
    edit().assign(std::forward<A>(a)...);
  }
  void clear() { p_.reset(); }
  template <class... A>
  iterator insert(A&&... a) {
    return edit().insert(std::forward<A>(a)...);
  }
  template <class... A>
  iterator erase(A&&... a) {
    return edit().erase(std::forward<A>(a)...);
  }
  void swap(SharedList& o) noexcept { p_.swap(o.p_); }

  friend bool operator==(const SharedList& a, const SharedList& b) {
    return a.p_ == b.p_ || a.get() == b.get();
  }
  friend bool operator==(const SharedList& a, const vector_type& b) { return a.get() == b; }

 private:
  static const vector_type& empty_list() {
    static const vector_type none;
    return none;
  }
  std::shared_ptr<vector_type> p_;
};

}  // namespace lcs
