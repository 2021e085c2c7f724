// The validation analysis window as the plugin that holds it makes it: the
// interface limdet and the plugin agree on (the plugin is a Qt plugin,
// found with QPluginLoader by this interface's identifier). The window
// stands on the same floors as the program, loaded once for both.
#pragma once

#include "core/analysis_report.h"

#include <QtPlugin>

class QWidget;

namespace limdet {

class StudyHost;

class AnalysisWindowFactory {
public:
    virtual ~AnalysisWindowFactory() = default;

    // The window "Análisis de validación" showing `report`, not yet shown.
    virtual QWidget* makeWindow(StudyHost* host, AnalysisReport report) const = 0;
};

} // namespace limdet

#define LIMDET_ANALYSIS_WINDOW_FACTORY_IID "org.limdet.AnalysisWindowFactory/1.0"
Q_DECLARE_INTERFACE(limdet::AnalysisWindowFactory, LIMDET_ANALYSIS_WINDOW_FACTORY_IID)
