// 显示周期设置: picks the periods a result window shows; opened from the button 显示周期设置 of the signal-type and XY windows.
// TFrmXSZQSZ "显示周期设置": the modal dialog that picks which periods a
// signal-type result window shows. "显示全部周期" shows every period (an empty
// list); "显示指定周期" shows the names moved into "当前显示周期" with "<",
// "<<" or a double click on "可选周期" (and back with ">", ">>"). Both lists
// keep the canonical period order. "确 定" writes the bound list; an empty
// specific list is refused with a box and the dialog stays open.
//
// GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/Form.h"

namespace qa {
class TButton;
class TListBox;
class TRadioButton;
}  // namespace qa

namespace qa::results {

class TFrmXSZQSZ : public TForm {
 public:
  explicit TFrmXSZQSZ(TScreen* screen = nullptr);

  // Binds the list the dialog shows and, on "确 定", writes. Not owned.
  void SetPeriods(std::vector<std::string>* periods);

  void btnAddClick();
  void btnDelClick();
  void btnAddAllClick();
  void btnDelAllClick();
  void btnOKClick();

  TRadioButton& ShowAllButton() const { return *rb_show_all_; }
  TRadioButton& ShowItemsButton() const { return *rb_show_items_; }
  TListBox& ShownList() const { return *lst_show_items_; }
  TListBox& ChoiceList() const { return *lst_items_; }
  std::vector<std::string> ShownNames() const;
  std::vector<std::string> ChoiceNames() const;

 private:
  // Deletes the selected names of `from` and rebuilds `to` as every display
  // period `from` no longer holds.
  void MoveSelected(TListBox& from, TListBox& to);

  std::vector<std::string>* periods_ = nullptr;
  TRadioButton* rb_show_all_ = nullptr;
  TRadioButton* rb_show_items_ = nullptr;
  TListBox* lst_show_items_ = nullptr;
  TListBox* lst_items_ = nullptr;
};

}  // namespace qa::results
