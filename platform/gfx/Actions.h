// Actions: one command with its caption, check mark, enabled and visible
// state, shared by every menu item and button linked to it (the GUI
// library's TAction and TActionList). Changing the action's state changes
// every linked client; picking a client executes the action.
//
// A client derives from TActionClient and copies the state it shows in
// ActionChanged. A client's caption follows the action's only while the two
// agree (or when it is linked): a menu item or button given a caption of
// its own keeps it, as the GUI library does. An action list owns its actions and, while a message loop
// runs, asks each action's OnUpdate to refresh its state every time the loop
// runs out of work (idle), as the GUI library does.
//
// Lifetimes: a dying action unlinks its clients; a dying client unlinks
// itself. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Loop.h"
#include "platform/gfx/NameTree.h"

namespace qa {

class TAction;
class TActionList;
class MessageLoop;

// A key with modifiers, as the GUI library packs it: the virtual key in the
// low byte and the flags below.
using TShortCut = uint16_t;
constexpr TShortCut kScShift = 0x2000;
constexpr TShortCut kScCtrl = 0x4000;
constexpr TShortCut kScAlt = 0x8000;

// Something that shows an action: a menu item, a tool button.
class TActionClient {
 public:
  TActionClient() = default;
  virtual ~TActionClient();
  TActionClient(const TActionClient&) = delete;
  TActionClient& operator=(const TActionClient&) = delete;

  TAction* Action() const { return action_; }
  // Links to action (nullptr unlinks) and takes its state at once.
  void SetAction(TAction* action);

 protected:
  // The linked action's state changed (or it was just linked).
  virtual void ActionChanged(const TAction& action) = 0;
  // Whether a client showing caption takes the action's caption now: when
  // it is being linked, or when caption is the action's caption before
  // this change.
  bool CaptionLinked(const std::string& caption, const TAction& action) const;

 private:
  friend class TAction;
  TAction* action_ = nullptr;
  bool linking_ = false;
};

class TAction {
 public:
  using Handler = std::function<void(TAction& sender)>;

  TAction() = default;
  explicit TAction(std::string name, std::string caption = {});
  ~TAction();
  TAction(const TAction&) = delete;
  TAction& operator=(const TAction&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  // While clients are told of a caption change, the caption before it;
  // otherwise the caption.
  const std::string& CaptionBeforeChange() const { return old_caption_ != nullptr ? *old_caption_ : caption_; }
  const std::string& Category() const { return category_; }
  void SetCategory(std::string c) { category_ = std::move(c); }
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool Visible() const { return visible_; }
  void SetVisible(bool on);
  // With a GroupIndex above 0, checking the action unchecks the other
  // actions of its list with the same group.
  bool Checked() const { return checked_; }
  void SetChecked(bool on);
  int GroupIndex() const { return group_index_; }
  void SetGroupIndex(int g) { group_index_ = g; }
  // Executing flips Checked first.
  bool AutoCheck() const { return auto_check_; }
  void SetAutoCheck(bool on) { auto_check_ = on; }
  TShortCut ShortCut() const { return short_cut_; }
  void SetShortCut(TShortCut s);
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int i);
  int64_t Tag() const { return tag_; }
  void SetTag(int64_t t) { tag_ = t; }
  TActionList* ActionList() const { return list_; }

  void SetOnExecute(Handler h) { on_execute_ = std::move(h); }
  bool HasOnExecute() const { return static_cast<bool>(on_execute_); }
  void SetOnUpdate(Handler h);
  bool HasOnUpdate() const { return static_cast<bool>(on_update_); }

  // Runs OnUpdate, then, when enabled, flips an AutoCheck action and runs
  // OnExecute. True when it ran (enabled and a handler is there).
  bool Execute();
  // Runs OnUpdate; true when there is one.
  bool Update();

  int ClientCount() const { return static_cast<int>(clients_.size()); }

 private:
  friend class TActionClient;
  friend class TActionList;
  void Changed();

  std::string name_, caption_, category_, hint_;
  const std::string* old_caption_ = nullptr;  // during a caption change
  bool enabled_ = true;
  bool visible_ = true;
  bool checked_ = false;
  bool auto_check_ = false;
  int group_index_ = 0;
  TShortCut short_cut_ = 0;
  int image_index_ = -1;
  int64_t tag_ = 0;
  TActionList* list_ = nullptr;
  Handler on_execute_, on_update_;
  std::vector<TActionClient*> clients_;
};

class TActionList {
 public:
  // Updates its actions at idle on loop (the current loop when nullptr;
  // without a loop only UpdateActions does).
  explicit TActionList(MessageLoop* loop = nullptr);
  ~TActionList();
  TActionList(const TActionList&) = delete;
  TActionList& operator=(const TActionList&) = delete;

  TAction& Add(std::string name, std::string caption = {});
  int Count() const { return static_cast<int>(actions_.size()); }
  TAction& Actions(int i) const { return *actions_[i]; }
  TAction* Find(const std::string& name) const;
  // Every action's OnUpdate, in order. A handler set during the pass runs
  // from the next one.
  void UpdateActions();
  // The idle pass's: UpdateActions when the loop served anything but
  // view-only work since the last (pushed quotes and paints change nothing
  // the handlers read), an action executed, or a handler was set or
  // cleared.
  void IdleUpdate();

 private:
  friend class TAction;
  std::vector<std::unique_ptr<TAction>> actions_;
  // The actions with an OnUpdate, in order (the idle pass walks only
  // these); made again after a handler is set or cleared.
  std::vector<TAction*> updated_;
  bool updated_stale_ = false;
  // Find's index: the first action of each name (names do not change).
  std::unordered_map<std::string, TAction*> by_name_;
  MessageLoop* loop_ = nullptr;
  int idle_id_ = 0;
  OtherWorkWatch idle_work_;
};

}  // namespace qa
