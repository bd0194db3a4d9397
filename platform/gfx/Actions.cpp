/*
 * Links commands to the controls that show them: a changed caption, hint or state is stored in the
 * action and passed to its linked clients through ActionChanged. Clients and actions point at each
 * other without ownership, so whichever dies first clears the link. A list owns its actions, finds
 * them by name and runs their update handlers when the message loop is idle. Execute runs that
 * handler first, so it tests a fresh enabled state.
 */
#include "platform/gfx/Actions.h"

#include <algorithm>
#include <utility>

#include "platform/Loop.h"

namespace qa {

// ---- TActionClient ------------------------------------------------------------------

TActionClient::~TActionClient() { SetAction(nullptr); }

void TActionClient::SetAction(TAction* action) {
  if (action == action_) return;
  if (action_ != nullptr) std::erase(action_->clients_, this);
  action_ = action;
  if (action_ != nullptr) {
    action_->clients_.push_back(this);
    // While this is set CaptionLinked answers true, so a new client can take the action's caption
    // whatever its own text is.
    linking_ = true;
    ActionChanged(*action_);
    linking_ = false;
  }
}

bool TActionClient::CaptionLinked(const std::string& caption, const TAction& action) const {
  return linking_ || caption == action.CaptionBeforeChange();
}

// ---- TAction ------------------------------------------------------------------------

TAction::TAction(std::string name, std::string caption) : name_(std::move(name)), caption_(std::move(caption)) {}

TAction::~TAction() {
  NameTreeChanged();
  // Clears the pointer directly, because SetAction would erase from clients_ during this loop.
  for (TActionClient* c : clients_) c->action_ = nullptr;
  clients_.clear();
}

void TAction::Changed() {
  // A client may unlink itself while being told.
  std::vector<TActionClient*> clients = clients_;
  for (TActionClient* c : clients) {
    // Compares addresses only, so a client destroyed earlier in this round is skipped without
    // being dereferenced.
    if (std::find(clients_.begin(), clients_.end(), c) != clients_.end()) c->ActionChanged(*this);
  }
}

void TAction::SetCaption(std::string caption) {
  if (caption == caption_) return;
  const std::string old = std::exchange(caption_, std::move(caption));
  // old is a local, so the pointer to it must be cleared on exit, even when a client throws.
  struct Restore {
    const std::string*& p;
    ~Restore() { p = nullptr; }
  } restore{old_caption_};
  old_caption_ = &old;
  Changed();
}

void TAction::SetHint(std::string hint) {
  if (hint == hint_) return;
  hint_ = std::move(hint);
  Changed();
}

void TAction::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  Changed();
}

void TAction::SetVisible(bool on) {
  if (on == visible_) return;
  visible_ = on;
  Changed();
}

void TAction::SetChecked(bool on) {
  if (on == checked_) return;
  checked_ = on;
  if (on && group_index_ > 0 && list_ != nullptr) {
    // The others are set to false, which never enters this branch, so the recursion ends after one
    // level.
    for (auto& a : list_->actions_) {
      if (a.get() != this && a->group_index_ == group_index_) a->SetChecked(false);
    }
  }
  Changed();
}

void TAction::SetShortCut(TShortCut s) {
  if (s == short_cut_) return;
  short_cut_ = s;
  Changed();
}

void TAction::SetImageIndex(int i) {
  if (i == image_index_) return;
  image_index_ = i;
  Changed();
}

void TAction::SetOnUpdate(Handler h) {
  on_update_ = std::move(h);
  if (list_ != nullptr) list_->updated_stale_ = true;
}

bool TAction::Update() {
  if (!on_update_) return false;
  on_update_(*this);
  return true;
}

bool TAction::Execute() {
  Update();
  if (!enabled_) return false;
  // What it does may change what the update handlers read: the next idle
  // pass runs them, whatever the loop served.
  if (list_ != nullptr) list_->idle_work_.Reset();
  if (auto_check_) SetChecked(!checked_);
  // Without a handler, an auto-check action still counts as executed, since its check was toggled.
  if (!on_execute_) return auto_check_;
  on_execute_(*this);
  return true;
}

// ---- TActionList ---------------------------------------------------------------------

TActionList::TActionList(MessageLoop* loop) : loop_(loop != nullptr ? loop : MessageLoop::Current()) {
  if (loop_ != nullptr) idle_id_ = loop_->AddIdleHandler([this] { IdleUpdate(); });
}

TActionList::~TActionList() {
  if (loop_ != nullptr && MessageLoop::Current() == loop_) loop_->RemoveIdleHandler(idle_id_);
}

TAction& TActionList::Add(std::string name, std::string caption) {
  actions_.push_back(std::make_unique<TAction>(std::move(name), std::move(caption)));
  actions_.back()->list_ = this;
  by_name_.emplace(actions_.back()->Name(), actions_.back().get());
  NameTreeChanged();
  return *actions_.back();
}

TAction* TActionList::Find(const std::string& name) const {
  const auto it = by_name_.find(name);
  return it != by_name_.end() ? it->second : nullptr;
}

void TActionList::IdleUpdate() {
  if (!idle_work_.Changed(loop_) && !updated_stale_) return;
  UpdateActions();
}

void TActionList::UpdateActions() {
  if (updated_stale_) {
    updated_stale_ = false;
    updated_.clear();
    for (const auto& a : actions_) {
      if (a->on_update_) updated_.push_back(a.get());
    }
  }
  // Reading size() on each turn copes with a handler that calls UpdateActions and so rebuilds
  // updated_.
  for (size_t i = 0; i < updated_.size(); ++i) updated_[i]->Update();
}

}  // namespace qa
