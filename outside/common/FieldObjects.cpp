/*
 * Keeps field values as raw bytes inside objects and gives callers handles to those objects
 * instead of pointers. SetEntry and GetEntry turn a type name into a byte count and pass on to
 * SetBytes and Read, which work under the object's lock; the type name itself is not stored. In
 * the table, one atomic word per slot decides everything: Add sets its live bit, Find adds a
 * reference to it, Remove clears the live bit and moves to the next generation. Whichever of
 * Remove and ObjectRef::Release leaves the word without live bit and references calls Free, which
 * makes the slot available to Add again.
 */
#include "outside/common/FieldObjects.h"

#include <cstring>

namespace qa_outside {

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

int FixedSize(std::string_view type) {
  if (SameText(type, "integer")) return 4;
  if (SameText(type, "boolean")) return 1;
  if (SameText(type, "double")) return 8;
  if (SameText(type, "pointer")) return static_cast<int>(sizeof(void*));
  return -1;
}

bool Object::SetEntry(const char* field, const char* type, void* buffer, int32_t size, int32_t index) {
  // The upper bound on index matters because SetBytes grows the field to index + 1 elements,
  // however few of them are set.
  if (field == nullptr || type == nullptr || index < 0 || index > 10000000) return false;
  if (SameText(type, "pointer")) {
    // For "pointer" the argument itself is the value, not the memory it points to, so null can be
    // stored and size is ignored. GetEntry differs: it writes the stored pointer into buffer.
    const intptr_t v = reinterpret_cast<intptr_t>(buffer);
    SetBytes(field, index, &v, sizeof v);
    return true;
  }
  if (size < 0 || (size > 0 && buffer == nullptr)) return false;
  const int fixed = FixedSize(type);
  if (fixed > 0 && size < fixed) return false;
  // A fixed type takes exactly its own size from a larger buffer: "integer" with size 16 stores 4
  // bytes. Other types store all size bytes.
  SetBytes(field, index, buffer, static_cast<size_t>(fixed > 0 ? fixed : size));
  return true;
}

bool Object::GetEntry(const char* field, const char* type, void* buffer, int32_t size, int32_t index) const {
  if (field == nullptr || type == nullptr || buffer == nullptr || size < 0 || index < 0) return false;
  const int fixed = FixedSize(type);
  if (fixed > 0 && size < fixed) return false;
  return Read(field, index, buffer, static_cast<size_t>(fixed > 0 ? fixed : size));
}

void Object::SetBytes(std::string_view field, int index, const void* data, size_t size) {
  if (index < 0) return;
  std::string key = Lower(field);
  std::lock_guard lock(mu_);
  Field& f = fields_[std::move(key)];
  const size_t i = static_cast<size_t>(index);
  // items and present must keep the same length. Setting index 3 of a new field makes four items,
  // but only 3 is marked present, so Find still reports 0 to 2 as missing.
  if (f.items.size() <= i) {
    f.items.resize(i + 1);
    f.present.resize(i + 1, false);
  }
  f.items[i].assign(static_cast<const char*>(data), size);
  f.present[i] = true;
  // This is the index set most recently, not the highest: setting 5 and then 2 leaves 2. Update in
  // DataEx.cpp relies on it to pick the record just pushed.
  f.last_set = index;
}

void Object::SetInts(std::string_view field, const int32_t* v, size_t n) {
  std::string key = Lower(field);
  std::lock_guard lock(mu_);
  Field& f = fields_[std::move(key)];
  // The field only grows here. Writing 3 integers over 5 elements leaves elements 3 and 4 as they
  // were, while last_set becomes 2.
  if (f.items.size() < n) {
    f.items.resize(n);
    f.present.resize(n, false);
  }
  for (size_t i = 0; i < n; ++i) {
    f.items[i].assign(reinterpret_cast<const char*>(&v[i]), 4);
    f.present[i] = true;
  }
  if (n > 0) f.last_set = static_cast<int>(n - 1);
}

const Object::Field* Object::FindField(std::string_view field) const {
  char key[64];
  std::string lowered;
  std::string_view k;
  // Names of up to 63 bytes fit the buffer; longer ones go through Lower. Both ways must fold case
  // exactly as the setters do, or stored fields would not be found.
  if (field.size() < sizeof key) {  // the usual short name: lowered without allocating
    for (size_t i = 0; i < field.size(); ++i) {
      const char c = field[i];
      key[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    }
    k = std::string_view(key, field.size());
  } else {
    lowered = Lower(field);
    k = lowered;
  }
  auto it = fields_.find(std::string(k));
  return it == fields_.end() ? nullptr : &it->second;
}

// The result points into the field's vector, which a growing set or an Erase invalidates. Callers
// therefore copy or test it before they let go of mu_.
const std::string* Object::Find(std::string_view field, int index) const {
  const Field* f = FindField(field);
  if (f == nullptr || index < 0 || static_cast<size_t>(index) >= f->items.size() ||
      !f->present[static_cast<size_t>(index)])
    return nullptr;
  return &f->items[static_cast<size_t>(index)];
}

bool Object::Bytes(std::string_view field, int index, std::vector<uint8_t>& out) const {
  std::lock_guard lock(mu_);
  const std::string* item = Find(field, index);
  if (item == nullptr) return false;
  out.assign(item->begin(), item->end());
  return true;
}

bool Object::Read(std::string_view field, int index, void* dst, size_t size) const {
  std::lock_guard lock(mu_);
  const std::string* item = Find(field, index);
  if (item == nullptr) return false;
  // A size mismatch is not an error: a longer element is cut, a shorter one padded. Reading a
  // 4-byte integer as 8 bytes gives its 4 bytes and then 4 zeros.
  const size_t n = item->size() < size ? item->size() : size;
  if (n > 0) std::memcpy(dst, item->data(), n);
  if (n < size) std::memset(static_cast<uint8_t*>(dst) + n, 0, size - n);
  return true;
}

bool Object::Has(std::string_view field, int index) const {
  std::lock_guard lock(mu_);
  return Find(field, index) != nullptr;
}

int32_t Object::Int(std::string_view field, int32_t def, int index) const {
  int32_t v = 0;
  // def stands in only for a missing element. One that is present but empty reads as 0, because
  // Read pads it with zeros.
  return Read(field, index, &v, 4) ? v : def;
}

double Object::Double(std::string_view field, double def, int index) const {
  double v = 0;
  return Read(field, index, &v, 8) ? v : def;
}

bool Object::Bool(std::string_view field, bool def, int index) const {
  uint8_t v = 0;
  return Read(field, index, &v, 1) ? v != 0 : def;
}

intptr_t Object::Pointer(std::string_view field, int index) const {
  intptr_t v = 0;
  return Read(field, index, &v, sizeof v) ? v : 0;
}

std::string Object::Text(std::string_view field, int index) const {
  std::vector<uint8_t> b;
  if (!Bytes(field, index, b)) return {};
  std::string s(b.begin(), b.end());
  // Text ends at the first zero byte, so a value stored with its terminator or in a padded buffer
  // comes back without the tail.
  const size_t z = s.find('\0');
  if (z != std::string::npos) s.resize(z);
  return s;
}

int Object::LastIndex(std::string_view field) const {
  std::lock_guard lock(mu_);
  auto it = fields_.find(Lower(field));
  return it == fields_.end() ? -1 : it->second.last_set;
}

void Object::Erase(std::string_view field) {
  std::lock_guard lock(mu_);
  fields_.erase(Lower(field));
}

namespace {

constexpr uint64_t kLive = 1;
constexpr uint64_t kRef = 2;
// References count in steps of kRef above the live bit. A word of 0x100000005 is generation 1,
// live, with two references.
constexpr uint64_t kRefMask = 0xfffffffeULL;
constexpr uint64_t kGenOne = uint64_t{1} << 32;

}  // namespace

ObjectRef& ObjectRef::operator=(ObjectRef&& o) noexcept {
  if (this != &o) {
    Release();
    slot_ = o.slot_, object_ = o.object_;
    o.slot_ = nullptr, o.object_ = nullptr;
  }
  return *this;
}

void ObjectRef::Release() {
  if (slot_ == nullptr) return;
  Slot* slot = slot_;
  // Cleared before the count drops, so a second Release, such as the destructor's, does nothing.
  slot_ = nullptr, object_ = nullptr;
  // fetch_sub returns the old word, hence the second subtraction to get the value this call left
  // behind.
  const uint64_t w = slot->word.fetch_sub(kRef, std::memory_order_acq_rel) - kRef;
  if ((w & (kRefMask | kLive)) == 0) ObjectTable::Free(*slot);
}

ObjectTable::~ObjectTable() {
  // Deleting a chunk also drops the owners of objects never removed. References must be gone by
  // then, since Release writes to the slot.
  for (auto& c : chunks_) delete[] c.load(std::memory_order_relaxed);
}

ObjectTable::Slot* ObjectTable::SlotOf(QaObject handle) const {
  const uint64_t h = static_cast<uint64_t>(handle);
  const uint64_t low = h & 0xffffffffULL;
  if (low == 0 || low > kCapacity) return nullptr;
  // The low half of a handle is the slot index plus one, so 0 names no slot. A low half of 1025 is
  // index 1024: chunk 1, slot 0.
  const size_t i = static_cast<size_t>(low - 1);
  Slot* chunk = chunks_[i / kChunkSlots].load(std::memory_order_acquire);
  return chunk == nullptr ? nullptr : &chunk[i % kChunkSlots];
}

QaObject ObjectTable::Add(std::shared_ptr<Object> object) {
  if (object == nullptr) return 0;
  Slot* slot = nullptr;
  {
    std::lock_guard lock(mu_);
    if (!free_.empty()) {
      const uint32_t i = free_.back();
      free_.pop_back();
      slot = &chunks_[i / kChunkSlots].load(std::memory_order_relaxed)[i % kChunkSlots];
    } else {
      if (used_ >= kCapacity) return 0;
      const size_t i = used_++;
      Slot* chunk = chunks_[i / kChunkSlots].load(std::memory_order_relaxed);
      if (chunk == nullptr) {
        chunk = new Slot[kChunkSlots];
        for (size_t k = 0; k < kChunkSlots; ++k) {
          chunk[k].table = this;
          chunk[k].index = static_cast<uint32_t>(i + k);
        }
        // The release store pairs with the acquire load in SlotOf, so a look-up without the lock
        // sees the slots' table and index filled in.
        chunks_[i / kChunkSlots].store(chunk, std::memory_order_release);
      }
      slot = &chunk[i % kChunkSlots];
    }
    ++count_;
  }
  // The slot is ours alone until it is live.
  slot->object.store(object.get(), std::memory_order_relaxed);
  slot->owner = std::move(object);
  // Setting the live bit publishes object and owner to Find. The generation is already in the
  // word: the first slot's first handle is 0x100000001.
  const uint64_t w = slot->word.fetch_or(kLive, std::memory_order_acq_rel) | kLive;
  return static_cast<QaObject>((w & ~0xffffffffULL) | (slot->index + 1ULL));
}

ObjectRef ObjectTable::Find(QaObject handle) const {
  Slot* slot = SlotOf(handle);
  if (slot == nullptr) return {};
  const uint64_t gen = static_cast<uint64_t>(handle) & ~0xffffffffULL;
  uint64_t w = slot->word.load(std::memory_order_acquire);
  for (;;) {
    // The last test refuses a reference when the count is full, as one more would carry into the
    // generation bits.
    if ((w & kLive) == 0 || (w & ~0xffffffffULL) != gen || (w & kRefMask) == kRefMask) return {};
    // Check and increment are one atomic step, so Remove cannot come between them. On failure w
    // holds the current word and all tests run again.
    if (slot->word.compare_exchange_weak(w, w + kRef, std::memory_order_acq_rel, std::memory_order_acquire)) break;
  }
  return ObjectRef(slot, slot->object.load(std::memory_order_relaxed));
}

bool ObjectTable::Remove(QaObject handle) {
  Slot* slot = SlotOf(handle);
  if (slot == nullptr) return false;
  const uint64_t gen = static_cast<uint64_t>(handle) & ~0xffffffffULL;
  uint64_t w = slot->word.load(std::memory_order_acquire);
  uint64_t next = 0;
  do {
    if ((w & kLive) == 0 || (w & ~0xffffffffULL) != gen) return false;
    // Not live, the next generation (0 is never one: handles stay nonzero).
    next = ((w & ~0xffffffffULL) + kGenOne) | (w & kRefMask);
    if ((next & ~0xffffffffULL) == 0) next |= kGenOne;
  } while (!slot->word.compare_exchange_weak(w, next, std::memory_order_acq_rel, std::memory_order_acquire));
  {
    std::lock_guard lock(mu_);
    --count_;
  }
  // With references left, the last Release frees instead. For example 0x100000003 becomes
  // 0x200000002 here, and dropping that reference leaves 0x200000000.
  if ((next & kRefMask) == 0) Free(*slot);
  return true;
}

void ObjectTable::Free(Slot& slot) {
  // The owner must leave the slot before the index goes on the free list, because Add may reuse
  // the slot at once.
  std::shared_ptr<Object> dead = std::move(slot.owner);
  slot.object.store(nullptr, std::memory_order_relaxed);
  ObjectTable& table = *slot.table;
  {
    std::lock_guard lock(table.mu_);
    table.free_.push_back(slot.index);
  }
  // The object may be destroyed here, after the lock is released, so its destructor does not run
  // under the table's mutex.
  dead.reset();
}

size_t ObjectTable::Count() const {
  std::lock_guard lock(mu_);
  return count_;
}

}  // namespace qa_outside
