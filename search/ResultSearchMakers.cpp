/*
 * Keeps a name-to-maker table for result-search dialogs and wraps a form plus its engine factory
 * in the interface the main window calls. Each search asks make_ for a fresh engine, runs it in
 * place or through a TSeekRun, and hands engine and hits to finish_, which gives the final list.
 */
#include "search/ResultSearchMakers.h"

#include <map>
#include <utility>

#include "core/Log.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "search/SeekRun.h"
#include "search/StockSeek.h"

namespace qa::search {
namespace {

// A function-local static, so the table exists whenever the first registration comes; std::less<>
// lets find take a string_view without building a string.
std::map<std::string, TResultSearchMaker, std::less<>>& Makers() {
  static std::map<std::string, TResultSearchMaker, std::less<>> makers;
  return makers;
}

class SeekResultFrm final : public TResultSearchFrm {
 public:
  SeekResultFrm(std::unique_ptr<TForm> form, TMakeSeek make, TFinishSeek finish)
      : form_(std::move(form)), make_(std::move(make)), finish_(std::move(finish)) {}
  ~SeekResultFrm() override {
    // The run goes before the dialog whose engine it holds.
    run_.reset();
  }

  bool ShowModal(int /*tag*/) override { return form_->ShowModal() == kMrOk; }

  void FillResult(TSearchResultList& list) override {
    list.clear();
    std::unique_ptr<TCustomStockSeek> seek = make_();
    if (seek == nullptr) return;
    (void)seek->Execute(&list);
    list = finish_(*seek, std::move(list));
  }

  // One run per object: run_ stays set after its run ends, so a second start returns false. The
  // engine lives in run_, which is why finish_ can still read it in the callback.
  bool StartResult(std::function<void(TSearchResultList hits, bool ok)> done) override {
    if (run_ != nullptr) return false;
    std::unique_ptr<TCustomStockSeek> seek = make_();
    if (seek == nullptr) {
      // No condition: an empty list, delivered as a run's would be.
      (void)PostThreadTask([done] { done({}, true); });
      return true;
    }
    run_ = std::make_unique<TSeekRun>(std::move(seek));
    return run_->Start([this, done](std::vector<TStock*> hits, bool ok, const std::string& error) {
      if (!ok) WriteLog(form_->Caption() + " 出现错误：" + error);
      // After a failure the hits go out without finish_, with ok false.
      done(ok ? finish_(run_->Engine(), std::move(hits)) : std::move(hits), ok);
    });
  }

  void StopResult() override {
    if (run_ != nullptr) run_->Cancel();
  }

 private:
  std::unique_ptr<TForm> form_;
  TMakeSeek make_;
  TFinishSeek finish_;
  std::unique_ptr<TSeekRun> run_;
};

}  // namespace

void RegisterResultSearchMaker(std::string name, TResultSearchMaker maker) {
  Makers()[std::move(name)] = std::move(maker);
}

// An empty maker counts as an unknown name.
std::unique_ptr<TResultSearchFrm> MakeRegisteredResultSearch(std::string_view name) {
  const auto it = Makers().find(name);
  return it != Makers().end() && it->second ? it->second() : nullptr;
}

void InstallResultSearchMakers() {
  TSearchServices services = SearchServices();
  services.MakeResultSearchFrm = [](std::string_view name) { return MakeRegisteredResultSearch(name); };
  SetSearchServices(std::move(services));
}

std::unique_ptr<TResultSearchFrm> MakeSeekResultFrm(std::unique_ptr<TForm> form, TMakeSeek make_seek,
                                                    TFinishSeek finish) {
  return std::make_unique<SeekResultFrm>(std::move(form), std::move(make_seek), std::move(finish));
}

}  // namespace qa::search
