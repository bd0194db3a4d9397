/*
 * Turns typed reads and writes on a library's objects into calls through function pointers that
 * Load looks up once. The typed accessors come down to GetField and SetField, passing a field
 * name, a type name, a buffer with its size in bytes and an index. Those two and the other raw
 * calls first test their pointer, then run the library inside Guard, which turns an exception into
 * the failure value and the last error. The pointers do not change after Load; only the error text
 * does, under its mutex.
 */
#include "quote/outside/BaseDll.h"

#include <exception>
#include <string>

#include "platform/Text.h"

namespace qa {

namespace {

// Entries take zero-terminated names.
struct CText {
  explicit CText(std::string_view s) : text(s) {}
  const char* c() const { return text.c_str(); }
  std::string text;
};

}  // namespace

TBaseDll::TBaseDll(std::string file_name, bool full_path, bool handle_with_object)
    : TBaseDll(std::move(file_name), full_path, handle_with_object, NoLoad{}) {
  // Inside a constructor a virtual call reaches the class being constructed, so this Load uses the
  // base MapEntryName and the generic names. A subclass with its own names must take the NoLoad
  // constructor and call Load itself.
  Load();
}

TBaseDll::TBaseDll(std::string file_name, bool full_path, bool handle_with_object, NoLoad)
    : file_name_(std::move(file_name)), full_path_(full_path), handle_with_object_(handle_with_object) {}

TBaseDll::~TBaseDll() = default;

void TBaseDll::Load() {
  const std::string path = full_path_ ? file_name_ : LibraryPath(file_name_);
  if (path.empty() || !lib_.Open(path)) {
    SetLastError(path.empty() ? "library not found: " + file_name_ : lib_.Error());
    return;
  }
  auto entry = [this](std::string_view generic) -> void* {
    const std::string name = MapEntryName(generic);
    // An empty mapped name leaves the pointer null, and the calls that use it then answer failure.
    return name.empty() ? nullptr : lib_.Symbol(name.c_str());
  };
  new_ = reinterpret_cast<QaNewFn>(entry(kNewEntry));
  free_ = reinterpret_cast<QaFreeFn>(entry(kFreeEntry));
  get_ = reinterpret_cast<QaFieldFn>(entry(kGetEntry));
  set_ = reinterpret_cast<QaFieldFn>(entry(kSetEntry));
  void* handle = entry(kHandleEntry);
  // One symbol can have two signatures. Only the pointer of the chosen form is set, and HandleCall
  // picks the form by which pointer is not null.
  if (handle_with_object_)
    handle_with_object_fn_ = reinterpret_cast<QaHandleWithObjectFn>(handle);
  else
    handle_fn_ = reinterpret_cast<QaHandleFn>(handle);
}

std::string TBaseDll::MapEntryName(std::string_view generic) const { return std::string(generic); }

std::string TBaseDll::LastError() const {
  std::lock_guard lock(error_mu_);
  return last_error_;
}

void TBaseDll::SetLastError(std::string text) const {
  std::lock_guard lock(error_mu_);
  last_error_ = std::move(text);
}

// The failure value has the same type as the result of f, so each caller passes one that matches.
// A library call that returns normally with a failure code leaves the last error as it was.
template <class F>
auto TBaseDll::Guard(F&& f, decltype(f()) failed) const -> decltype(f()) {
  try {
    return f();
  } catch (const std::exception& e) {
    SetLastError(e.what());
  } catch (...) {
    SetLastError("unknown error in " + file_name_);
  }
  return failed;
}

QaObject TBaseDll::NewObject(std::string_view name, std::string_view kind) const {
  if (new_ == nullptr) return 0;
  // The CText temporaries live until the end of the full expression, so the terminated copies
  // outlast the call into the library.
  return Guard([&] { return new_(CText(name).c(), CText(kind).c(), 1); }, QaObject{0});
}

void TBaseDll::FreeObject(QaObject object) const {
  if (free_ == nullptr) return;
  Guard(
      [&] {
        free_(object);
        return 0;
      },
      0);
}

bool TBaseDll::GetField(QaObject object, std::string_view field, std::string_view type, void* buffer, int32_t size,
                        int32_t index) const {
  if (get_ == nullptr) return false;
  return Guard([&] { return get_(object, CText(field).c(), CText(type).c(), buffer, size, index, 1) != 0; }, false);
}

bool TBaseDll::SetField(QaObject object, std::string_view field, std::string_view type, void* buffer, int32_t size,
                        int32_t index) const {
  if (set_ == nullptr) return false;
  return Guard([&] { return set_(object, CText(field).c(), CText(type).c(), buffer, size, index, 1) != 0; }, false);
}

bool TBaseDll::HandleCall(QaObject object, std::string_view function, QaObject first, QaObject second) const {
  if (handle_with_object_fn_ != nullptr)
    return Guard([&] { return handle_with_object_fn_(object, CText(function).c(), first, second, 1) != 0; }, false);
  if (handle_fn_ != nullptr)
    return Guard([&] { return handle_fn_(CText(function).c(), first, second, 1) != 0; }, false);
  return false;
}

int32_t TBaseDll::GetInteger(QaObject object, std::string_view field, int32_t index) const {
  int32_t v = 0;
  return GetIntegerChecked(object, field, v, index) ? v : 0;
}

bool TBaseDll::GetIntegerChecked(QaObject object, std::string_view field, int32_t& out, int32_t index) const {
  // The value goes to a local first, so out keeps its old value when the read fails.
  int32_t v = 0;
  if (!GetField(object, field, "integer", &v, 4, index)) return false;
  out = v;
  return true;
}

bool TBaseDll::GetBoolean(QaObject object, std::string_view field, int32_t index) const {
  uint8_t v = 0;
  return GetField(object, field, "boolean", &v, 1, index) && v != 0;
}

double TBaseDll::GetDouble(QaObject object, std::string_view field, int32_t index) const {
  double v = 0;
  return GetField(object, field, "double", &v, 8, index) ? v : 0.0;
}

intptr_t TBaseDll::GetPointer(QaObject object, std::string_view field, int32_t index) const {
  intptr_t v = 0;
  return GetField(object, field, "pointer", &v, static_cast<int32_t>(sizeof v), index) ? v : 0;
}

bool TBaseDll::GetTextField(QaObject object, std::string_view field, std::string& text, int32_t index) const {
  if (text.empty()) return GetField(object, field, "ansistring", text.data(), 0, index);
  if (!GetField(object, field, "ansistring", text.data(), static_cast<int32_t>(text.size()), index)) {
    text.clear();
    return false;
  }
  return true;
}

bool TBaseDll::GetTextOfLength(QaObject object, std::string_view length_field, std::string_view field,
                               std::string& text, int32_t index) const {
  int32_t len = 0;
  if (!GetIntegerChecked(object, length_field, len, index)) {
    text.clear();
    return false;
  }
  if (len <= 0) {
    text.clear();
    return true;
  }
  // The bound is 16777216 bytes; a greater length is refused before the text is allocated.
  if (len > (1 << 24)) {  // a length no text of ours has
    text.clear();
    return false;
  }
  text.assign(static_cast<size_t>(len), '\0');
  return GetTextField(object, field, text, index);
}

std::string TBaseDll::GetFixedText(QaObject object, std::string_view field, int32_t length, int32_t index) const {
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length), '\0');
  if (!GetTextField(object, field, text, index)) return {};
  // With length 6 and the bytes A, B, blank, zero, X, X the cut leaves three characters and Trim
  // then leaves AB.
  const size_t z = text.find('\0');
  if (z != std::string::npos) text.resize(z);
  return std::string(Trim(text));
}

bool TBaseDll::SetInteger(QaObject object, std::string_view field, int32_t value, int32_t index) const {
  return SetField(object, field, "integer", &value, 4, index);
}

bool TBaseDll::SetBoolean(QaObject object, std::string_view field, bool value, int32_t index) const {
  uint8_t v = value ? 1 : 0;
  return SetField(object, field, "boolean", &v, 1, index);
}

bool TBaseDll::SetDouble(QaObject object, std::string_view field, double value, int32_t index) const {
  return SetField(object, field, "double", &value, 8, index);
}

bool TBaseDll::SetPointer(QaObject object, std::string_view field, intptr_t value, int32_t index) const {
  // The pointer value itself travels as the buffer argument, not the address of a variable holding
  // it as in SetInteger. GetPointer differs: it receives the value through an address.
  return SetField(object, field, "pointer", reinterpret_cast<void*>(value), static_cast<int32_t>(sizeof value),
                  index);
}

bool TBaseDll::SetText(QaObject object, std::string_view field, std::string_view value, int32_t index) const {
  // SetField takes a writable buffer, so the text is copied; the size passed leaves out the
  // terminating zero.
  std::string copy(value);
  return SetField(object, field, "ansistring", copy.data(), static_cast<int32_t>(copy.size()), index);
}

}  // namespace qa
