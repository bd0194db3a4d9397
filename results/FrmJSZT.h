// 数据计算状态: the state of the server's computation tasks; 系统 › 数据计算状态 › 状态查看.
// TFrmJSZT "数据计算状态": the state of the server's computation tasks, one
// row a task (序号, 名称, 计数, 时间), and the switch "启动报警监测" of the
// alarm monitoring ([QAJSZT] "State"). No date tab; "刷 新" asks the server
// again. Listens to the data manager's computation-state cache and refills
// when it changes. One instance, made by GetFrmJSZT.
//
// GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "results/FrmJG.h"

namespace qa {
class TDataSourceE;
}

namespace qa::results {

// "---" for 0 or less, else "hh:nn" of an hhnnss time.
std::string JsztTimeText(int32_t hhnnss);

class TFrmJSZT : public TFrmJG {
 public:
  explicit TFrmJSZT(TScreen* screen = nullptr);
  ~TFrmJSZT() override;

  void Create() override;
  bool GetAutoShow() override;
  void SetAutoShow(bool on) override;
  std::unique_ptr<TStockGrid> CreateResultGrid(TWinControl* parent) override;
  std::string GetGridStyleName() override;
  void FillGrid(int32_t date) override;
  bool RequestData() override;

  // "刷 新": disabled, a request, enabled again after 500 ms.
  void btnRefreshClick();

 private:
  std::unique_ptr<TDataSourceE> listener_;
};

TFrmJSZT& GetFrmJSZT();
TFrmJSZT* FrmJSZTIfMade();
// Frees the instance (the program's end, tests).
void FreeFrmJSZT();

}  // namespace qa::results
