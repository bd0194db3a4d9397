// TBaseDll: the bridge to one of the program's outside libraries (the C
// interface of outside/QaOutside.h): objects made by a name and a kind,
// named typed fields read and written through get and set entries, and one
// entry that runs a named function on objects.
//
// The library is loaded by absolute path (platform/DynLib.h): the program
// folder (or the executable's folder) + the name, or the name unchanged when
// it is a full path. A missing library or entry leaves the entry empty; every
// call then answers 0, false or nothing. Every call is guarded: an exception
// from inside is caught, its text kept as the last error, and the call
// counts as failed.
//
// Threads: a bridge is made once and read-only afterwards; its calls may run
// on any thread (the libraries are thread-safe). The last error has a lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "outside/QaOutside.h"
#include "platform/DynLib.h"

namespace qa {

class TBaseDll {
 public:
  // Loads `file_name` (see above) and looks up the five entries under the
  // names MapEntryName gives; the handle entry goes to the form chosen by
  // handle_with_object.
  TBaseDll(std::string file_name, bool full_path, bool handle_with_object);
  virtual ~TBaseDll();
  TBaseDll(const TBaseDll&) = delete;
  TBaseDll& operator=(const TBaseDll&) = delete;

  bool Loaded() const { return lib_.Loaded(); }
  const std::string& FileName() const { return file_name_; }
  std::string LastError() const;
  void SetLastError(std::string text) const;

  // The generic entry names.
  static constexpr std::string_view kNewEntry = "NewDataEx";
  static constexpr std::string_view kFreeEntry = "FreeDataEx";
  static constexpr std::string_view kGetEntry = "GetDataEx";
  static constexpr std::string_view kSetEntry = "SetDataEx";
  static constexpr std::string_view kHandleEntry = "HandleDataEx";

  // ---- raw calls ----
  QaObject NewObject(std::string_view name, std::string_view kind) const;
  void FreeObject(QaObject object) const;
  bool GetField(QaObject object, std::string_view field, std::string_view type, void* buffer, int32_t size,
                int32_t index = 0) const;
  bool SetField(QaObject object, std::string_view field, std::string_view type, void* buffer, int32_t size,
                int32_t index = 0) const;
  // The handle entry in its form: with an object first, or without (object ignored).
  bool HandleCall(QaObject object, std::string_view function, QaObject first, QaObject second) const;

  // ---- typed accessors (index 0 unless given) ----
  int32_t GetInteger(QaObject object, std::string_view field, int32_t index = 0) const;  // failure: 0
  // Failure answers false for the result; `ok` tells a failed read apart.
  bool GetIntegerChecked(QaObject object, std::string_view field, int32_t& out, int32_t index = 0) const;
  bool GetBoolean(QaObject object, std::string_view field, int32_t index = 0) const;
  double GetDouble(QaObject object, std::string_view field, int32_t index = 0) const;
  intptr_t GetPointer(QaObject object, std::string_view field, int32_t index = 0) const;  // failure: 0
  // Reads "ansistring" at the text's present length into `text`; failure
  // empties it.
  bool GetTextField(QaObject object, std::string_view field, std::string& text, int32_t index = 0) const;
  // The integer `length_field` first: 0 or less gives an empty text and
  // true; then the text at that length.
  bool GetTextOfLength(QaObject object, std::string_view length_field, std::string_view field, std::string& text,
                       int32_t index = 0) const;
  // A text of up to `length` bytes, cut at its first zero and trimmed of blanks.
  std::string GetFixedText(QaObject object, std::string_view field, int32_t length, int32_t index = 0) const;
  bool SetInteger(QaObject object, std::string_view field, int32_t value, int32_t index = 0) const;
  bool SetBoolean(QaObject object, std::string_view field, bool value, int32_t index = 0) const;
  bool SetDouble(QaObject object, std::string_view field, double value, int32_t index = 0) const;
  bool SetPointer(QaObject object, std::string_view field, intptr_t value, int32_t index = 0) const;
  bool SetText(QaObject object, std::string_view field, std::string_view value, int32_t index = 0) const;

 protected:
  struct NoLoad {};
  // For subclasses with their own entry names: call Load() in their constructor.
  TBaseDll(std::string file_name, bool full_path, bool handle_with_object, NoLoad);
  void Load();
  // The library's name of a generic entry; the base keeps it.
  virtual std::string MapEntryName(std::string_view generic) const;

 private:
  template <class F>
  auto Guard(F&& f, decltype(f()) failed) const -> decltype(f());

  std::string file_name_;
  bool full_path_;
  bool handle_with_object_;
  DynLib lib_;
  QaNewFn new_ = nullptr;
  QaFreeFn free_ = nullptr;
  QaFieldFn get_ = nullptr;
  QaFieldFn set_ = nullptr;
  QaHandleWithObjectFn handle_with_object_fn_ = nullptr;
  QaHandleFn handle_fn_ = nullptr;
  mutable std::mutex error_mu_;
  mutable std::string last_error_;
};

}  // namespace qa
