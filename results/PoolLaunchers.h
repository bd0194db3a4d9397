// The stock-pool windows as the main window's actions open them: a new
// 稳健股票池, 激进股票池 or zud股票池 window on the main window's screen each
// time, and the one AI天使 window. Registered with the web services at
// start-up.
//
// GUI thread only.
#pragma once

namespace qa {
class TWinControl;
}

namespace qa::results {

class TfrmQaPoolBase;

// Makes and shows the window of pool 0 (TfrmQaGPCA), 1 (TfrmQaGPCB) or 2
// (TfrmQaGPCC); null for another number.
TfrmQaPoolBase* ShowStockPoolWindow(TWinControl* main, int pool);
// Shows the AI window (made on first use).
TfrmQaPoolBase& ShowAITSWindow();
// Registers the two with the web services (once a process).
void RegisterStockPoolWindows();

}  // namespace qa::results
