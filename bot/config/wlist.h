// CWList: an ordered doubly linked list with head, tail and count that owns
// its members. Members derive from CWListLink, which puts the links to the
// predecessor and the successor ahead of the member's own fields.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

template <class T>
struct CWListLink {
  T* prev = nullptr;
  T* next = nullptr;

  CWListLink() = default;
  // A copied member belongs to no list yet.
  CWListLink(const CWListLink&) {}
  CWListLink& operator=(const CWListLink&) { return *this; }
};

template <class T>
class CWList {
 public:
  template <class M>
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::remove_const_t<M>;
    using difference_type = std::ptrdiff_t;
    using pointer = M*;
    using reference = M&;
    Iterator() = default;
    explicit Iterator(M* m) : m_(m) {}
    M& operator*() const { return *m_; }
    M* operator->() const { return m_; }
    Iterator& operator++() {
      m_ = m_->next;
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      m_ = m_->next;
      return old;
    }
    bool operator==(const Iterator& o) const { return m_ == o.m_; }

   private:
    M* m_ = nullptr;
  };
  using iterator = Iterator<T>;
  using const_iterator = Iterator<const T>;

  CWList() = default;
  ~CWList() { Clear(); }
  CWList(const CWList&) = delete;
  CWList& operator=(const CWList&) = delete;
  CWList(CWList&& o) noexcept { Swap(o); }
  CWList& operator=(CWList&& o) noexcept {
    if (this != &o) {
      Clear();
      Swap(o);
    }
    return *this;
  }

  T* Head() const { return head_; }
  T* Tail() const { return tail_; }
  int Count() const { return count_; }
  bool Empty() const { return count_ == 0; }

  iterator begin() { return iterator(head_); }
  iterator end() { return iterator(); }
  const_iterator begin() const { return const_iterator(head_); }
  const_iterator end() const { return const_iterator(); }

  T* Append(std::unique_ptr<T> member) { return InsertBefore(nullptr, std::move(member)); }
  template <class... Args>
  T* Emplace(Args&&... args) {
    return Append(std::make_unique<T>(std::forward<Args>(args)...));
  }

  // Inserts before pos; a null pos appends at the tail.
  T* InsertBefore(T* pos, std::unique_ptr<T> member) {
    T* m = member.release();
    m->next = pos;
    m->prev = pos ? pos->prev : tail_;
    if (m->prev) m->prev->next = m; else head_ = m;
    if (pos) pos->prev = m; else tail_ = m;
    ++count_;
    return m;
  }

  // Takes a member out of the list and hands it to the caller.
  std::unique_ptr<T> Unlink(T* m) {
    if (m->prev) m->prev->next = m->next; else head_ = m->next;
    if (m->next) m->next->prev = m->prev; else tail_ = m->prev;
    m->prev = m->next = nullptr;
    --count_;
    return std::unique_ptr<T>(m);
  }
  // Removes and destroys a member; returns its successor.
  T* Remove(T* m) {
    T* next = m->next;
    Unlink(m);
    return next;
  }

  void Clear() {
    while (head_) Remove(head_);
  }

  // Moves a member one place towards the head; the head stays.
  void MoveUp(T* m) {
    T* before = m->prev;
    if (!before) return;
    InsertBefore(before, Unlink(m));
  }

  // Stable sort by the given order.
  template <class Less>
  void Sort(Less less) {
    std::vector<T*> members;
    members.reserve(static_cast<std::size_t>(count_));
    for (T* m = head_; m; m = m->next) members.push_back(m);
    std::stable_sort(members.begin(), members.end(),
                     [&](const T* a, const T* b) { return less(*a, *b); });
    head_ = tail_ = nullptr;
    for (T* m : members) {
      m->next = nullptr;
      m->prev = tail_;
      if (tail_) tail_->next = m; else head_ = m;
      tail_ = m;
    }
  }

  // Replaces the contents by copies of the other list's members.
  void CopyFrom(const CWList& other) {
    if (this == &other) return;
    Clear();
    for (const T& m : other) Append(std::make_unique<T>(m));
  }

 private:
  void Swap(CWList& o) noexcept {
    std::swap(head_, o.head_);
    std::swap(tail_, o.tail_);
    std::swap(count_, o.count_);
  }

  T* head_ = nullptr;
  T* tail_ = nullptr;
  int count_ = 0;
};
