// The plugin that limdet loads for the validation analysis window
// (app/validation_plugin.h). Its entry point, limdet_make_validation_window,
// and the window are in limdet_validation_window; naming the entry point here links
// them, and all that they use, into the plugin.
#include "results/validation_window.h"

[[gnu::used]] static const auto kEntryPoint = &limdet_make_validation_window;
