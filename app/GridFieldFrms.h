// The grid column and layout dialogs over the grid-style document
// (views/GridStyles.h): the column chooser `TGridFieldFrm` ("字段设置"), the
// layout-save dialog `TGridStyleFrm` ("版面保存") it opens to name the
// layout, and the layout-delete dialog `TGridStyleDeleteFrm` ("版面删除").
// System styles can be neither overwritten nor deleted. Each dialog holds a
// style index that the caller sets before showing and reads afterwards.
//
// The program keeps one instance of each, made on first use
// (RunGridFieldDialog / RunGridStyleDeleteDialog). GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/Form.h"
#include "views/GridStyles.h"

namespace qa {
class TComboBox;
class TListBox;
class TScreen;
}  // namespace qa

namespace qa::app {

// The text shown when a system style would be changed or deleted.
std::string SystemGridStyleText(const std::string& name);

class TGridStyleFrm : public TForm {
 public:
  // doc: the document (nullptr: the process's).
  explicit TGridStyleFrm(TScreen* screen = nullptr, TXMLGridStyleDataSet* doc = nullptr);
  int StyleIndex() const { return index_; }
  void SetStyleIndex(int index) { index_ = index; }
  TComboBox& Styles() const { return *styles_; }
  // "保存": false (the dialog stays) for an empty or a system style name.
  bool SaveName();

 protected:
  void DoShow() override;

 private:
  TXMLGridStyleDataSet* doc_;
  TComboBox* styles_ = nullptr;
  int index_ = 0;
};

class TGridFieldFrm : public TForm {
 public:
  explicit TGridFieldFrm(TScreen* screen = nullptr, TXMLGridStyleDataSet* doc = nullptr);
  ~TGridFieldFrm() override;
  int StyleIndex() const { return index_; }
  void SetStyleIndex(int index) { index_ = index; }
  TListBox& Fields() const { return *fields_; }
  TListBox& Chosen() const { return *chosen_; }
  // The kind of a chosen entry.
  int ChosenKind(int i) const;

  void AddSelected();
  void AddAll();
  void DeleteSelected();
  void DeleteAll();
  void MoveUp();
  void MoveDown();
  // "缺    省" (also on show): the visible columns of the current style.
  void LoadChosen();
  // "保存方案": names the layout (the save dialog), writes the chosen
  // columns into that style and closes with OK; nothing on Cancel.
  void SaveLayout();
  // The 58 records of the chosen list: defaults, then each entry at
  // position i visible with order i and its kind's default width.
  TGridHeadRecords ChosenRecords() const;

 protected:
  void DoShow() override;

 private:
  void AddField(int i);
  TXMLGridStyleDataSet* Doc() const;
  TXMLGridStyleDataSet* doc_;
  TListBox* fields_ = nullptr;
  TListBox* chosen_ = nullptr;
  int index_ = 0;
};

class TGridStyleDeleteFrm : public TForm {
 public:
  explicit TGridStyleDeleteFrm(TScreen* screen = nullptr, TXMLGridStyleDataSet* doc = nullptr);
  int StyleIndex() const { return index_; }
  void SetStyleIndex(int index) { index_ = index; }
  TComboBox& Styles() const { return *styles_; }
  // "删除": the chosen style after the question; the dialog stays open.
  void DeleteChosen();

 protected:
  void DoShow() override;

 private:
  TXMLGridStyleDataSet* doc_;
  TComboBox* styles_ = nullptr;
  int index_ = 0;
};

// The main window's grid-style commands: the column chooser on the style
// index; true on OK with style_index set to the saved style.
bool RunGridFieldDialog(int& style_index);
// The delete dialog; the index selected when it closes (-1: none left).
int RunGridStyleDeleteDialog(int style_index);
// Frees the kept instances (the program's end).
void FreeGridFieldDialogs();

}  // namespace qa::app
