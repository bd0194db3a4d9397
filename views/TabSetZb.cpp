/*
 * Fills a tab strip with indicator names from the system settings and keeps it in step with the
 * active chart. A click reaches Change, which turns the tab's name back into an id and hands that
 * to the main-view host. SelectType works the other way, from a type to its tab, and raises
 * selecting_ meanwhile so that the selection is not sent back to the host.
 */
#include "views/TabSetZb.h"

#include <memory>

#include "core/IndicatorMap.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/IndicatorSections.h"
#include "quote/GlobalAccessors.h"
#include "platform/gfx/StdControls.h"
#include "views/NavBarHost.h"

namespace qa {
namespace {

constexpr TColor kZbSelectedFill = 129;
constexpr TColor kZbNormalFill = 9803157;
constexpr TColor kZbSelectedFont = 16777086;

}  // namespace

// Empty text gives no items, but otherwise the text after the last comma is an item even when
// empty: a,"b,c", gives three items, a then b,c then an empty one. A quote left open runs to the
// end of the text.
std::vector<std::string> SplitStrictComma(std::string_view text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  std::string item;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (quoted) {
      if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        item += '"';
        ++i;
      } else if (ch == '"') {
        quoted = false;
      } else {
        item += ch;
      }
    } else if (ch == '"') {
      quoted = true;
    } else if (ch == ',') {
      out.push_back(std::move(item));
      // A moved-from string has no promised content, so it is emptied before the next item is
      // collected.
      item.clear();
    } else {
      item += ch;
    }
  }
  out.push_back(std::move(item));
  return out;
}

TTabSet_ZB::TTabSet_ZB() {
  SetVisible(false);
  SetPainter(kTabPainterDB);
  Offset = 1;
  SetHeight(kIndicatorStripHeight);
  TabHeight = 16;
  Slant = 8;
  SetFontSize(9);
  Border = kColorBlack;
  SelectedFill = kZbSelectedFill;
  NormalFill = kZbNormalFill;
  SelectedFont = kZbSelectedFont;
  NormalFont = kColorBlack;
  auto label = std::make_unique<TLabel>();
  // label_ is a plain pointer, taken before InsertControl at the end receives the label itself.
  label_ = label.get();
  label_->SetCaption("设置");
  label_->SetAutoSize(false);
  label_->SetAlign(TAlign::kLeft);
  label_->SetWidth(kSettingsLabelWidth);
  label_->SetAlignment(TAlignment::kCenter);
  label_->SetLayout(TTextLayout::kCenter);
  label_->SetColor(NormalFill);
  Font f = label_->GetFont();
  f.name = "宋体";
  f.SetSize(9);
  f.color = NormalFont;
  label_->SetFont(f);
  label_->SetOnClick([this](TControl&) { SettingsClicked(); });
  InsertControl(std::move(label));
}

void TTabSet_ZB::SettingsClicked() {
  if (IMainViewHost* host = MainViewHost()) host->RunMenuItem("系统设置");
}

void TTabSet_ZB::LoadTabs() { LoadTabsFrom(GetSysConfig().GetCYZBSZ().GetList()); }

void TTabSet_ZB::LoadTabsFrom(std::string_view list) {
  Tabs().clear();
  for (const std::string& name : SplitStrictComma(list)) {
    uint8_t id = 0;
    // Dropped names leave no gap, so a tab's index is not its position in the list; Change
    // therefore looks the id up by the tab's name.
    if (FindIndicatorIdByName(name, id) && IsIndicatorOffered(id)) Tabs().push_back(name);
  }
  Repaint();
}

void TTabSet_ZB::SelectType(int type) {
  int index = -1;
  std::string name;
  if (IsIndicatorOffered(type) && FindIndicatorName(type, name)) {
    for (int i = 0; i < static_cast<int>(Tabs().size()); ++i) {
      if (Tabs()[i] == name) {
        index = i;
        break;
      }
    }
  }
  selecting_ = true;
  SetTabIndex(index);
  selecting_ = false;
}

void TTabSet_ZB::Change() {
  TTabSetEx::Change();
  if (selecting_ || TabIndex() < 0 || TabIndex() >= static_cast<int>(Tabs().size())) return;
  uint8_t id = 0;
  if (!FindIndicatorIdByName(Tabs()[TabIndex()], id) || !IsIndicatorOffered(id)) return;
  IMainViewHost* host = MainViewHost();
  if (host == nullptr) return;
  const int shown = host->ActiveKlineType();
  // A negative type from the host, or the type already shown, sends nothing, so a click on the
  // current indicator's tab does not set it again.
  if (shown >= 0 && shown != id) host->SetKlineType(id);
}

}  // namespace qa
