// The views of the display area as the program makes them: the K-line and
// minute views of stocks and indexes, the list, day-data and ranking views,
// the multi-stock and comparison views, and the company profile and 八阵图
// pages. Registering fills only the factory slots that are still empty, so
// a unit (or a test) that registered its own view first keeps it. The price
// distribution slot stays empty until its view exists.
//
// MakeBuiltInMainView is the one road to a display-area view: the main
// window's factories and qa-cli's view kinds both make their views there,
// styled with the global colour block and chart parameters when made.
#pragma once

#include <cstdint>
#include <memory>

namespace qa {
class TBaseView;
class TWinControl;
}  // namespace qa

namespace qa::app {

enum class TMainView : uint8_t;

void RegisterBuiltInMainViews();
// The slot's built-in view on `owner`, styled; null for a slot without one.
std::unique_ptr<TBaseView> MakeBuiltInMainView(TMainView slot, TWinControl* owner);

}  // namespace qa::app
