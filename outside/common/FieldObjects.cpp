#include "outside/common/FieldObjects.h"

#include <cstring>

namespace qa_outside {

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && Lower(a) == Lower(b); }

int FixedSize(std::string_view type) {
  if (SameText(type, "integer")) return 4;
  if (SameText(type, "boolean")) return 1;
  if (SameText(type, "double")) return 8;
  if (SameText(type, "pointer")) return static_cast<int>(sizeof(void*));
  return -1;
}

bool Object::SetEntry(const char* field, const char* type, void* buffer, int32_t size, int32_t index) {
  if (field == nullptr || type == nullptr || index < 0 || index > 10000000) return false;
  if (SameText(type, "pointer")) {
    const intptr_t v = reinterpret_cast<intptr_t>(buffer);
    SetBytes(field, index, &v, sizeof v);
    return true;
  }
  if (size < 0 || (size > 0 && buffer == nullptr)) return false;
  const int fixed = FixedSize(type);
  if (fixed > 0 && size < fixed) return false;
  SetBytes(field, index, buffer, static_cast<size_t>(fixed > 0 ? fixed : size));
  return true;
}

bool Object::GetEntry(const char* field, const char* type, void* buffer, int32_t size, int32_t index) const {
  if (field == nullptr || type == nullptr || buffer == nullptr || size < 0 || index < 0) return false;
  const int fixed = FixedSize(type);
  if (fixed > 0 && size < fixed) return false;
  std::vector<uint8_t> bytes;
  if (!Bytes(field, index, bytes)) return false;
  const size_t want = static_cast<size_t>(fixed > 0 ? fixed : size);
  const size_t n = bytes.size() < want ? bytes.size() : want;
  if (n > 0) std::memcpy(buffer, bytes.data(), n);
  if (n < want) std::memset(static_cast<uint8_t*>(buffer) + n, 0, want - n);
  return true;
}

void Object::SetBytes(std::string_view field, int index, const void* data, size_t size) {
  if (index < 0) return;
  std::lock_guard lock(mu_);
  Field& f = fields_[Lower(field)];
  const size_t i = static_cast<size_t>(index);
  if (f.items.size() <= i) {
    f.items.resize(i + 1);
    f.present.resize(i + 1, false);
  }
  f.items[i].assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  f.present[i] = true;
  f.last_set = index;
}

bool Object::Bytes(std::string_view field, int index, std::vector<uint8_t>& out) const {
  std::lock_guard lock(mu_);
  auto it = fields_.find(Lower(field));
  if (it == fields_.end() || index < 0 || static_cast<size_t>(index) >= it->second.items.size() ||
      !it->second.present[static_cast<size_t>(index)])
    return false;
  out = it->second.items[static_cast<size_t>(index)];
  return true;
}

bool Object::Has(std::string_view field, int index) const {
  std::vector<uint8_t> b;
  return Bytes(field, index, b);
}

int32_t Object::Int(std::string_view field, int32_t def, int index) const {
  std::vector<uint8_t> b;
  if (!Bytes(field, index, b) || b.size() < 4) return def;
  int32_t v;
  std::memcpy(&v, b.data(), 4);
  return v;
}

double Object::Double(std::string_view field, double def, int index) const {
  std::vector<uint8_t> b;
  if (!Bytes(field, index, b) || b.size() < 8) return def;
  double v;
  std::memcpy(&v, b.data(), 8);
  return v;
}

bool Object::Bool(std::string_view field, bool def, int index) const {
  std::vector<uint8_t> b;
  if (!Bytes(field, index, b) || b.empty()) return def;
  return b[0] != 0;
}

intptr_t Object::Pointer(std::string_view field, int index) const {
  std::vector<uint8_t> b;
  if (!Bytes(field, index, b) || b.size() < sizeof(intptr_t)) return 0;
  intptr_t v;
  std::memcpy(&v, b.data(), sizeof v);
  return v;
}

std::string Object::Text(std::string_view field, int index) const {
  std::vector<uint8_t> b;
  if (!Bytes(field, index, b)) return {};
  std::string s(b.begin(), b.end());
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

QaObject ObjectTable::Add(std::shared_ptr<Object> object) {
  std::lock_guard lock(mu_);
  const QaObject h = next_++;
  map_.emplace(h, std::move(object));
  return h;
}

std::shared_ptr<Object> ObjectTable::Find(QaObject handle) const {
  std::lock_guard lock(mu_);
  auto it = map_.find(handle);
  return it == map_.end() ? nullptr : it->second;
}

std::shared_ptr<Object> ObjectTable::Remove(QaObject handle) {
  std::lock_guard lock(mu_);
  auto it = map_.find(handle);
  if (it == map_.end()) return nullptr;
  auto obj = std::move(it->second);
  map_.erase(it);
  return obj;
}

size_t ObjectTable::Count() const {
  std::lock_guard lock(mu_);
  return map_.size();
}

}  // namespace qa_outside
