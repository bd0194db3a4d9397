// The views of the display area the main program makes itself until their
// own units register better ones: the company profile and 八阵图 pages
// (views/WebView.h) and a K-line view of stacked charts. Registering fills
// only the factory slots that are still empty.
#pragma once

namespace qa::app {

void RegisterBuiltInMainViews();

}  // namespace qa::app
