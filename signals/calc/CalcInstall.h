// Puts the signal calculator behind the stock model's section hooks
// (core/SignalHooks.h): the flagged sections of a stock's day list, and the
// short-line section of a period list made from it. Every program that holds
// stocks calls it once at start-up, before other threads run; a second call
// changes nothing.
#pragma once

namespace qa::signals {

void InstallStockCalculator();

}  // namespace qa::signals
