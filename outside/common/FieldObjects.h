// Objects of named, typed fields and the handle table behind the C entries
// of our outside libraries (QaOutside.h). Each library links its own copy.
//
// A field holds elements by index; each element keeps the bytes it was set
// with and the type name it was set as. Field names compare without regard
// to ASCII letter case.
//
// Threads: an object has its own lock, taken by every call below. A look-up
// in the table takes no lock and writes only the slot of its own handle (the
// library's callers read fields many times a signal on many threads); an
// object freed by one thread stays alive for a call that found it on another.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "outside/QaOutside.h"

namespace qa_outside {

std::string Lower(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
// The size of a typed value: "integer" 4, "boolean" 1, "double" 8, "pointer"
// sizeof(void*); -1 for the sized types ("ansistring", "a", "b", others).
int FixedSize(std::string_view type);

class Object {
 public:
  Object(std::string name, std::string kind) : name_(std::move(name)), kind_(std::move(kind)) {}
  virtual ~Object() = default;

  const std::string& Name() const { return name_; }
  const std::string& Kind() const { return kind_; }

  // The entry forms: buffer/size as the C interface has them.
  bool SetEntry(const char* field, const char* type, void* buffer, int32_t size, int32_t index);
  bool GetEntry(const char* field, const char* type, void* buffer, int32_t size, int32_t index) const;

  // Typed helpers for the library's own code.
  void SetBytes(std::string_view field, int index, const void* data, size_t size);
  void SetInt(std::string_view field, int32_t v, int index = 0) { SetBytes(field, index, &v, 4); }
  void SetDouble(std::string_view field, double v, int index = 0) { SetBytes(field, index, &v, 8); }
  void SetBool(std::string_view field, bool v, int index = 0) {
    const uint8_t b = v ? 1 : 0;
    SetBytes(field, index, &b, 1);
  }
  void SetPointer(std::string_view field, intptr_t v, int index = 0) { SetBytes(field, index, &v, sizeof v); }
  void SetText(std::string_view field, std::string_view v, int index = 0) { SetBytes(field, index, v.data(), v.size()); }
  // Elements 0..n-1 of the field set to the integers, under one lock.
  void SetInts(std::string_view field, const int32_t* v, size_t n);
  // False when the element is missing.
  bool Bytes(std::string_view field, int index, std::vector<uint8_t>& out) const;
  // Copies up to `size` bytes of the element into dst (the rest zeroed);
  // false when the element is missing. No allocation.
  bool Read(std::string_view field, int index, void* dst, size_t size) const;
  // Calls fn(index, bytes, size) for elements 0, 1, ... up to the first
  // missing one, under one lock (fn must not call back into this object);
  // the number of elements visited.
  template <class Fn>
  int ForEachElement(std::string_view field, Fn&& fn) const {
    std::lock_guard lock(mu_);
    const Field* f = FindField(field);
    int i = 0;
    for (; f != nullptr && static_cast<size_t>(i) < f->items.size() && f->present[static_cast<size_t>(i)]; ++i) {
      const std::string& item = f->items[static_cast<size_t>(i)];
      fn(i, item.data(), item.size());
    }
    return i;
  }
  int32_t Int(std::string_view field, int32_t def = 0, int index = 0) const;
  double Double(std::string_view field, double def = 0, int index = 0) const;
  bool Bool(std::string_view field, bool def = false, int index = 0) const;
  intptr_t Pointer(std::string_view field, int index = 0) const;
  std::string Text(std::string_view field, int index = 0) const;
  bool Has(std::string_view field, int index = 0) const;
  // Elements 0..n-1 of the field (missing elements count as ends); -1 when
  // never set. The highest index set, -1 when never set.
  int LastIndex(std::string_view field) const;
  void Erase(std::string_view field);

 protected:
  // Elements keep their bytes in strings: small values (integers, flags,
  // doubles, pointers) stay inside the string without a heap block.
  struct Field {
    std::vector<std::string> items;
    std::vector<bool> present;
    int last_set = -1;
  };
  // The element or nullptr. REQUIRES: mu_ held.
  const std::string* Find(std::string_view field, int index) const;
  // The field or nullptr. REQUIRES: mu_ held.
  const Field* FindField(std::string_view field) const;
  mutable std::mutex mu_;
  std::unordered_map<std::string, Field> fields_;

 private:
  std::string name_;
  std::string kind_;
};

class ObjectTable;

// An object found in the table, kept alive while the reference lives (the
// table frees a removed object when its last reference goes). Move-only.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(ObjectRef&& o) noexcept : slot_(o.slot_), object_(o.object_) { o.slot_ = nullptr, o.object_ = nullptr; }
  ObjectRef& operator=(ObjectRef&& o) noexcept;
  ObjectRef(const ObjectRef&) = delete;
  ObjectRef& operator=(const ObjectRef&) = delete;
  ~ObjectRef() { Release(); }

  Object* get() const { return object_; }
  Object* operator->() const { return object_; }
  Object& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  friend bool operator==(const ObjectRef& r, std::nullptr_t) { return r.object_ == nullptr; }

 private:
  friend class ObjectTable;
  struct Slot;
  ObjectRef(Slot* slot, Object* object) : slot_(slot), object_(object) {}
  void Release();
  Slot* slot_ = nullptr;
  Object* object_ = nullptr;
};

// Handles name a slot and the slot's generation: a handle used after its
// object was removed finds nothing, even when the slot holds another object
// by then. Up to kCapacity objects at once (Add answers 0 beyond).
class ObjectTable {
 public:
  static constexpr size_t kChunkSlots = 1024;
  static constexpr size_t kChunks = 1024;
  static constexpr size_t kCapacity = kChunkSlots * kChunks;

  ObjectTable() = default;
  ObjectTable(const ObjectTable&) = delete;
  ObjectTable& operator=(const ObjectTable&) = delete;
  ~ObjectTable();

  // The new object's handle; 0 when the table is full.
  QaObject Add(std::shared_ptr<Object> object);
  // The live object of the handle, or an empty reference. No lock.
  ObjectRef Find(QaObject handle) const;
  // False when the handle names no live object.
  bool Remove(QaObject handle);
  // Objects added and not removed.
  size_t Count() const;

 private:
  friend class ObjectRef;
  using Slot = ObjectRef::Slot;
  Slot* SlotOf(QaObject handle) const;
  static void Free(Slot& slot);

  std::atomic<Slot*> chunks_[kChunks] = {};
  mutable std::mutex mu_;  // Add, Remove's count, the free list
  std::vector<uint32_t> free_;
  size_t used_ = 0;   // slots handed out so far
  size_t count_ = 0;  // live objects
};

// A slot's word: bit 0 live, bits 1..31 references, bits 32..63 generation.
// An object is freed (and its slot returned) by whoever sees the word reach
// no references and not live: Remove, or the release of the last reference.
struct ObjectRef::Slot {
  alignas(64) std::atomic<uint64_t> word{uint64_t{1} << 32};
  std::atomic<Object*> object{nullptr};
  std::shared_ptr<Object> owner;  // written by Add before live, cleared by the freer
  ObjectTable* table = nullptr;
  uint32_t index = 0;
};

}  // namespace qa_outside
