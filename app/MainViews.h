// The views of the display area as the program makes them: the K-line and
// minute views of stocks and indexes, the list, day-data and ranking views,
// the multi-stock and comparison views, and the company profile and 八阵图
// pages. Registering fills only the factory slots that are still empty, so
// a unit (or a test) that registered its own view first keeps it. The price
// distribution slot stays empty until its view exists.
#pragma once

namespace qa::app {

void RegisterBuiltInMainViews();

}  // namespace qa::app
