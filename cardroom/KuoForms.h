// The card room's small windows: the about box `TFrmAbout`, the custom-rule
// window `TFrmSetRule`, the invitation window `TFrmInvite`, the private
// message window `TfrmChat`, `TFrmCompany`, `TNoteFrm`, and the indicator
// parameter dialog `TJSetFrm` (the game's "Config.ini"). GUI thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cardroom/KuoSettings.h"
#include "platform/gfx/Form.h"

namespace qa {
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;
}  // namespace qa

namespace qa::cardroom {

struct TKuoSites;

class TFrmAbout : public TForm {
 public:
  TFrmAbout(TScreen* screen, const TKuoSites& sites, const std::string& version,
            std::function<bool(const std::string&)> open_url);
  const std::string& VersionText() const;
  // A double click on the telephone line: the staff credit in its place.
  void ShowCredit();
  TLabel& PhoneLine() { return *phone_; }

 private:
  TLabel* version_ = nullptr;
  TLabel* phone_ = nullptr;
  std::string credit_;
};

class TFrmSetRule : public TForm {
 public:
  explicit TFrmSetRule(TScreen* screen);
  bool BoolLook() const { return look_; }
  void SetBoolLook(bool on);
  std::string RuleData;
  TCheckBox& Rule(int i) { return *rules_[i]; }

 private:
  bool look_ = false;
  TCheckBox* rules_[5] = {};
};

class TKuoDesk;

// The invitation: the inviter's table with its seats; a click on a free
// seat there asks for that seat.
class TFrmInvite : public TForm {
 public:
  explicit TFrmInvite(TScreen* screen);
  TLabel& CaptionLabel() { return *caption_; }
  TKuoDesk& Desk() { return *desk_; }

 private:
  TLabel* caption_ = nullptr;
  TKuoDesk* desk_ = nullptr;
};

class TfrmChat : public TForm {
 public:
  TfrmChat(TScreen* screen, const std::string& target);
  TEdit& Message() { return *message_; }
  // "送讯息": closes with OK when the field holds text.
  void Send();

 private:
  TEdit* message_ = nullptr;
};

class TFrmCompany : public TForm {
 public:
  explicit TFrmCompany(TScreen* screen);
};

class TNoteFrm : public TForm {
 public:
  explicit TNoteFrm(TScreen* screen);
};

// "参数设置": the pages of the game's indicator parameters.
class TJSetFrm : public TForm {
 public:
  TJSetFrm(TScreen* screen, std::string folder);
  // "确定": every key written back; closes with OK.
  bool Save();
  // The field of a key (a number field, a colour box or an on/off box).
  TEdit* Field(const std::string& section, const std::string& key) const;
  TComboBox* Choice(const std::string& section, const std::string& key) const;

 private:
  std::string folder_;
  std::map<std::string, TEdit*> fields_;
  std::map<std::string, TComboBox*> choices_;
};

}  // namespace qa::cardroom
