// The program's form list: every auto-created form and dialog registers a
// maker under its class name ("TStartFrm", "TfrmQaAdClose", ...), so a
// driver (qa-cli `form`) or the start-up can make any of them by name.
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qa {
class TCustomForm;
}

namespace qa::app {

// Makes a form hidden. `arg` is the driver's optional argument (a code, a
// kind; the form ignores what it does not use).
using TFormMaker = std::function<std::unique_ptr<TCustomForm>(const std::string& arg)>;

// A second maker under one name replaces the first.
void RegisterFormClass(std::string class_name, TFormMaker maker);
void UnregisterFormClass(std::string_view class_name);
// nullptr when the name is not registered (names compare exactly).
std::unique_ptr<TCustomForm> MakeForm(std::string_view class_name, const std::string& arg = {});
bool FormClassRegistered(std::string_view class_name);
// Registered names, sorted.
std::vector<std::string> FormClassNames();

// Registers this library's own forms (the splash, the exit confirmation).
// Idempotent.
void RegisterAppForms();

}  // namespace qa::app
