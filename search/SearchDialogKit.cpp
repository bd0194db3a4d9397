/*
 * Lends a dialog owned elsewhere to the main window's result search: modal show first, then an
 * engine built from its settings, run in place or through a TSeekRun. Form and engine come from
 * callbacks at each use, so no reference to the dialog is stored.
 */
#include "search/SearchDialogKit.h"

#include <string>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "search/SeekRun.h"
#include "search/StockSeek.h"

namespace qa::search {
namespace {

class HeldSeekResultFrm final : public TResultSearchFrm {
 public:
  HeldSeekResultFrm(std::function<TForm&()> form, TMakeSeek make) : form_(std::move(form)), make_(std::move(make)) {}
  ~HeldSeekResultFrm() override { run_.reset(); }

  bool ShowModal(int /*tag*/) override { return form_().ShowModal() == kMrOk; }

  void FillResult(TSearchResultList& list) override {
    list.clear();
    std::unique_ptr<TCustomStockSeek> seek = make_();
    if (seek == nullptr) return;
    (void)seek->Execute(&list);
  }

  bool StartResult(std::function<void(TSearchResultList hits, bool ok)> done) override {
    // run_ stays set until the destructor, so one adapter accepts one run; a further call returns
    // false without calling done.
    if (run_ != nullptr) return false;
    std::unique_ptr<TCustomStockSeek> seek = make_();
    if (seek == nullptr) {
      (void)PostThreadTask([done] { done({}, true); });
      return true;
    }
    // Copied now so that the completion callback need not touch the dialog, which may be gone by
    // then.
    const std::string caption = form_().Caption();
    run_ = std::make_unique<TSeekRun>(std::move(seek));
    return run_->Start([caption, done](std::vector<TStock*> hits, bool ok, const std::string& error) {
      if (!ok) WriteLog(caption + " 出现错误：" + error);
      done(std::move(hits), ok);
    });
  }

  void StopResult() override {
    if (run_ != nullptr) run_->Cancel();
  }

 private:
  std::function<TForm&()> form_;
  TMakeSeek make_;
  std::unique_ptr<TSeekRun> run_;
};

}  // namespace

std::unique_ptr<TResultSearchFrm> MakeHeldSeekResultFrm(std::function<TForm&()> form, TMakeSeek make_seek) {
  return std::make_unique<HeldSeekResultFrm>(std::move(form), std::move(make_seek));
}

}  // namespace qa::search
