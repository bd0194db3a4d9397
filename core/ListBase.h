// List bases: the small class family under the program's record lists, item
// lists and plate trees, the index iterator of the searches, and the shared
// helpers on plain lists of heap records (freeing, binary search).
//
// Record lists hold pointers to heap records of one type R; item lists hold
// pointers to objects of one type T. Both keep their entries in index order
// and free what they own with R's (T's) own destructor, so records with
// strings or other owned fields need no free hook, and a list's destructor
// never depends on a virtual call. The AutoFree lists can instead hold
// entries owned elsewhere: with AutoFree cleared, Clear, Delete and the
// destructor only drop the pointers.
//
// Pointers handed out stay valid until their entry is deleted or the list is
// cleared or destroyed; inserting or removing other entries does not move a
// record.
//
// No locks: a list belongs to one thread at a time (its holder's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace qa {

namespace list_detail {

// Pointer entries plus the ownership flag, shared by the record and item
// lists. Frees owned entries in index order when cleared or destroyed.
template <class T>
class PtrEntries {
 public:
  PtrEntries() = default;
  PtrEntries(const PtrEntries&) = delete;
  PtrEntries& operator=(const PtrEntries&) = delete;
  ~PtrEntries() { FreeAll(); }

  int Count() const noexcept { return static_cast<int>(items_.size()); }
  bool IsValidIndex(int index) const noexcept { return index >= 0 && index < Count(); }

  T* At(int index) const {
    if (!IsValidIndex(index)) throw std::out_of_range("list index out of bounds");
    return items_[static_cast<size_t>(index)];
  }

  // The list takes `p` over when it owns its entries.
  int Append(T* p) {
    items_.push_back(p);
    return Count() - 1;
  }
  // Throws std::out_of_range (and leaves `p` with the caller) unless
  // 0 <= index <= Count.
  void InsertAt(int index, T* p) {
    CheckInsertIndex(index);
    items_.insert(items_.begin() + index, p);
  }
  void CheckInsertIndex(int index) const {
    if (index < 0 || index > Count()) throw std::out_of_range("list insert index out of bounds");
  }
  // Removes the entry and frees it when owned. False outside 0..Count-1.
  bool DeleteAt(int index) {
    if (!IsValidIndex(index)) return false;
    T* p = items_[static_cast<size_t>(index)];
    items_.erase(items_.begin() + index);
    if (owns_) delete p;
    return true;
  }
  // Removes the entry without freeing it.
  T* ExtractAt(int index) {
    if (!IsValidIndex(index)) return nullptr;
    T* p = items_[static_cast<size_t>(index)];
    items_.erase(items_.begin() + index);
    return p;
  }
  // Frees every owned entry in index order, then empties the list. The list
  // is already empty while the entries are freed.
  void FreeAll() noexcept {
    std::vector<T*> old;
    old.swap(items_);
    if (owns_) {
      for (T* p : old) delete p;
    }
  }

  bool owns() const noexcept { return owns_; }
  void set_owns(bool owns) noexcept { owns_ = owns; }
  std::vector<T*>& items() noexcept { return items_; }
  const std::vector<T*>& items() const noexcept { return items_; }

 private:
  std::vector<T*> items_;
  bool owns_ = true;
};

}  // namespace list_detail

// ---- record lists -----------------------------------------------------------

// Base of every record list, whatever its record type.
class TBasicDataList {
 public:
  TBasicDataList() = default;
  TBasicDataList(const TBasicDataList&) = delete;
  TBasicDataList& operator=(const TBasicDataList&) = delete;
  virtual ~TBasicDataList() = default;

  virtual void Clear() = 0;
};

// A list of pointers to heap records of type R that it owns. Records are
// freed in index order by Clear and by destruction.
template <class R>
class TCustomDataList : public TBasicDataList {
 public:
  using Record = R;

  TCustomDataList() = default;
  ~TCustomDataList() override = default;  // entries_ frees what it owns

  // Frees every record in index order, then empties the list.
  void Clear() override { entries_.FreeAll(); }
  // False for an index outside 0..Count-1 (nothing changes); otherwise frees
  // the record, removes the entry and returns true.
  virtual bool Delete(int index) { return entries_.DeleteAt(index); }

  int Count() const noexcept { return entries_.Count(); }
  bool IsValidIndex(int index) const noexcept { return entries_.IsValidIndex(index); }

  // The stored record itself (writing through it changes the list's record).
  // Throws std::out_of_range outside 0..Count-1.
  R* Items(int index) const { return entries_.At(index); }
  R* operator[](int index) const { return entries_.At(index); }

  // Appends a heap copy of `record`; returns its index.
  int Add(const R& record) { return AddOwned(std::make_unique<R>(record)); }
  // Appends `record` (taken over); nullptr is not added and gives -1.
  int AddOwned(std::unique_ptr<R> record) {
    if (!record) return -1;
    int index = entries_.Append(record.get());
    record.release();
    return index;
  }
  // Inserts a heap copy before `index` (0..Count). Throws std::out_of_range
  // for another index.
  void Insert(int index, const R& record) { InsertOwned(index, std::make_unique<R>(record)); }
  void InsertOwned(int index, std::unique_ptr<R> record) {
    if (!record) return;
    entries_.InsertAt(index, record.get());
    record.release();
  }
  // Removes the entry without freeing the record and hands it over; nullptr
  // outside 0..Count-1. A list that does not own its records (AutoFree
  // cleared) cannot hand one over: it stays unchanged and gives nullptr (use
  // TAutoFreeDataList::ExtractPointer).
  std::unique_ptr<R> Extract(int index) {
    if (!entries_.owns()) return nullptr;
    return std::unique_ptr<R>(entries_.ExtractAt(index));
  }

  // Read access for searches and iteration: the pointers in index order.
  const std::vector<R*>& Entries() const noexcept { return entries_.items(); }
  auto begin() const noexcept { return entries_.items().begin(); }
  auto end() const noexcept { return entries_.items().end(); }

 protected:
  // For derived lists that reorder entries (sorting). Entries must stay
  // valid heap records owned as the list's flag says.
  std::vector<R*>& MutableEntries() noexcept { return entries_.items(); }
  list_detail::PtrEntries<R>& entries() noexcept { return entries_; }
  const list_detail::PtrEntries<R>& entries() const noexcept { return entries_; }

 private:
  list_detail::PtrEntries<R> entries_;
};

// A record list whose AutoFree flag (set at creation) decides whether Clear,
// Delete and destruction free the records. With the flag cleared the records
// belong to someone else and are only dropped from the list; such a list
// takes records by AddPointer (a copy stored by Add would never be freed).
template <class R>
class TAutoFreeDataList : public TCustomDataList<R> {
 public:
  bool AutoFree() const noexcept { return this->entries().owns(); }
  void SetAutoFree(bool value) noexcept { this->entries().set_owns(value); }

  // Appends a record owned elsewhere (for a list with AutoFree cleared; a
  // list with AutoFree set takes it over). nullptr gives -1.
  int AddPointer(R* record) {
    if (!record) return -1;
    return this->entries().Append(record);
  }
  // Removes the entry without freeing its record and returns the pointer;
  // the caller takes it over only when the list had AutoFree set.
  R* ExtractPointer(int index) { return this->entries().ExtractAt(index); }
};

// ---- item lists ---------------------------------------------------------------

// Base of every item list.
class TBasicItemList {
 public:
  TBasicItemList() = default;
  TBasicItemList(const TBasicItemList&) = delete;
  TBasicItemList& operator=(const TBasicItemList&) = delete;
  virtual ~TBasicItemList() = default;

  virtual void Clear() = 0;
};

// A list of objects of type T that it owns (T's destructor frees each; a
// polymorphic T needs a virtual destructor).
template <class T>
class TCustomItemList : public TBasicItemList {
 public:
  using Item = T;

  TCustomItemList() = default;
  ~TCustomItemList() override = default;

  // Frees every object in index order, then empties the list.
  void Clear() override { entries_.FreeAll(); }
  // False outside 0..Count-1; otherwise frees the object and removes the entry.
  virtual bool Delete(int index) { return entries_.DeleteAt(index); }

  // Appends the object (taken over when the list owns its objects); returns
  // its index, or -1 for nullptr (not added).
  int Add(T* item) {
    if (!item) return -1;
    return entries_.Append(item);
  }
  int Add(std::unique_ptr<T> item) {
    int index = Add(item.get());
    if (index >= 0) item.release();
    return index;
  }

  int Count() const noexcept { return entries_.Count(); }
  bool IsValidIndex(int index) const noexcept { return entries_.IsValidIndex(index); }
  // Throws std::out_of_range outside 0..Count-1.
  T* Items(int index) const { return entries_.At(index); }
  T* operator[](int index) const { return entries_.At(index); }

  const std::vector<T*>& Entries() const noexcept { return entries_.items(); }
  auto begin() const noexcept { return entries_.items().begin(); }
  auto end() const noexcept { return entries_.items().end(); }

  // Inserts before `index` (0..Count), taken over as by Add; nullptr is
  // ignored. Throws std::out_of_range for another index (the object stays
  // with the caller).
  void Insert(int index, T* item) {
    if (item) entries_.InsertAt(index, item);
  }
  void Insert(int index, std::unique_ptr<T> item) {
    if (!item) return;
    entries_.InsertAt(index, item.get());
    item.release();
  }

 protected:
  std::vector<T*>& MutableEntries() noexcept { return entries_.items(); }
  list_detail::PtrEntries<T>& entries() noexcept { return entries_; }
  const list_detail::PtrEntries<T>& entries() const noexcept { return entries_; }

 private:
  list_detail::PtrEntries<T> entries_;
};

// An item list whose AutoFree flag (set at creation) decides whether Clear,
// Delete and destruction free the objects. With the flag cleared the objects
// belong to someone else (a list of references).
template <class T>
class TAutoFreeItemList : public TCustomItemList<T> {
 public:
  bool AutoFree() const noexcept { return this->entries().owns(); }
  void SetAutoFree(bool value) noexcept { this->entries().set_owns(value); }
};

// ---- tree nodes -----------------------------------------------------------------

class TCustomItemNode;

// The children of a tree node: a list of owned nodes.
class TCustomItemNodeList : public TCustomItemList<TCustomItemNode> {
 public:
  ~TCustomItemNodeList() override;
  // Makes a node with the name and the string list (taken over, may be
  // empty) and appends it.
  TCustomItemNode* AddNode(std::string name, std::unique_ptr<std::vector<std::string>> strings);
  // The node at index. Throws std::out_of_range outside 0..Count-1.
  TCustomItemNode* GetNode(int index) const { return Items(index); }
};

// A node of a named tree (plate trees): a name, an optional string list of
// leaf entries (stock codes, for example) and children made on first request.
// Destroying a node destroys its strings and its whole subtree.
class TCustomItemNode {
 public:
  TCustomItemNode();
  TCustomItemNode(const TCustomItemNode&) = delete;
  TCustomItemNode& operator=(const TCustomItemNode&) = delete;
  virtual ~TCustomItemNode();

  const std::string& Name() const noexcept { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // The string list; nullptr when the node has none.
  std::vector<std::string>* Strings() const noexcept { return strings_.get(); }
  // Frees the current string list and takes the new one (nullptr allowed).
  void SetStrings(std::unique_ptr<std::vector<std::string>> strings) {
    strings_ = std::move(strings);
  }

  // True when the child list exists and holds at least one node.
  bool HasChildren() const noexcept;
  // The child list, made empty on the first call.
  TCustomItemNodeList* GetChildren();
  // The child list if it was ever made, else nullptr (does not make it).
  TCustomItemNodeList* ChildrenIfAny() const noexcept { return children_.get(); }

 private:
  std::string name_;
  std::unique_ptr<std::vector<std::string>> strings_;
  std::unique_ptr<TCustomItemNodeList> children_;
};

// ---- iterator ------------------------------------------------------------------------

// Index iterator: the subclass sets the first and last index; First, Next and
// IsDone walk from first to last inclusive.
class TBaseIterator {
 public:
  virtual ~TBaseIterator() = default;

  void First() noexcept { current_ = first_; }
  void Last() noexcept { current_ = last_; }
  void Next() noexcept { ++current_; }
  bool IsDone() const noexcept { return current_ > last_; }

  int32_t FirstIndex() const noexcept { return first_; }
  int32_t LastIndex() const noexcept { return last_; }
  int32_t CurrentIndex() const noexcept { return current_; }

 protected:
  void SetRange(int32_t first, int32_t last) noexcept {
    first_ = first;
    last_ = last;
  }
  void SetCurrent(int32_t current) noexcept { current_ = current; }

 private:
  int32_t first_ = 0;
  int32_t last_ = 0;
  int32_t current_ = 0;
};

// ---- helpers on plain lists of heap records ------------------------------------------
//
// A plain record list is a std::vector<std::unique_ptr<R>> (the day list, for
// one); the helpers take a pointer or a reference to an owning pointer so
// that an absent list is allowed.

// Frees every record and empties the list; nothing for nullptr.
template <class R>
void ClearRecordList(std::vector<std::unique_ptr<R>>* list) noexcept {
  if (list) list->clear();
}

// Frees the records and the list.
template <class R>
void FreeRecordList(std::unique_ptr<std::vector<std::unique_ptr<R>>> list) noexcept {
  list.reset();
}

// Frees the records and the list and clears the reference.
template <class R>
void FreeRecordListAndNil(std::unique_ptr<std::vector<std::unique_ptr<R>>>& list) noexcept {
  list.reset();
}

// Result of a binary search: found, and the index of an equal entry, or the
// index at which the key would be inserted to keep the order.
struct SearchResult {
  bool found = false;
  int index = 0;
  bool operator==(const SearchResult&) const = default;
};

// Binary search over `count` sorted entries. compare_at(i) compares the
// searched key with entry i: negative when the key sorts before it, 0 when
// equal, positive when after. Found: an equal entry's index (any one of
// several). Not found: the insertion index (0 for count <= 0).
template <class CompareAt>
SearchResult BinarySearchIndex(int count, CompareAt&& compare_at) {
  int low = 0;
  int high = count - 1;
  while (low <= high) {
    int mid = low + (high - low) / 2;  // (low + high) div 2 without overflow
    int c = compare_at(mid);
    if (c == 0) return {true, mid};
    if (c < 0) {
      high = mid - 1;
    } else {
      low = mid + 1;
    }
  }
  return {false, low};
}

namespace list_detail {

template <class E>
const auto& Deref(const E& e) {
  if constexpr (std::is_pointer_v<E>) {
    return *e;
  } else if constexpr (requires {
                         e.get();
                         *e;
                       }) {
    return *e;
  } else {
    return e;
  }
}

}  // namespace list_detail

// Binary search of a sorted list by a compare function that receives the
// searched key first and the stored record second (int result as above).
// `list` may be a record list or item list of this file, or a std::vector of
// records, record pointers or std::unique_ptr to records; nullptr (an absent
// list) and an empty list give false and index 0.
template <class List, class Key, class Compare>
SearchResult BinarySearchList(const List* list, const Key& key, Compare&& compare) {
  if (!list) return {};
  const auto& entries = [&]() -> const auto& {
    if constexpr (requires { list->Entries(); }) {
      return list->Entries();
    } else {
      return *list;
    }
  }
  ();
  return BinarySearchIndex(static_cast<int>(entries.size()), [&](int i) -> int {
    return compare(key, list_detail::Deref(entries[static_cast<size_t>(i)]));
  });
}

}  // namespace qa
