// The validation analysis window as the plugin that holds it makes it: the
// interface limdet and the plugin agree on (the plugin is a Qt plugin,
// found with QPluginLoader by this interface's identifier). The window
// stands on the same floors as the program, loaded once for both.
#pragma once

#include "core/validation_analysis.h"

#include <QString>
#include <QtPlugin>

#include <string>

class QWidget;

namespace limdet {

class StudyHost;

// The study's general data printed at the head of the pages.
struct ValidationStudyHeading {
    QString method;
    QString analyst;
    QString date;
    QString units;
    QString property;
    QString document; // the study window's caption: its file's path, or "Nuevo"
    // How an opened study's numbers were read when its file uses another
    // decimal separator than the analyst's; empty otherwise.
    QString readingNotice = {};
};

class AnalysisWindowFactory {
public:
    virtual ~AnalysisWindowFactory() = default;

    // The window "Análisis de validación" of `analysis`, not yet shown; its
    // numbers are written with `decimalSeparator`.
    virtual QWidget* makeWindow(StudyHost* host, ValidationAnalysis analysis, ValidationStudyHeading heading,
                                std::string decimalSeparator) const = 0;
};

} // namespace limdet

#define LIMDET_ANALYSIS_WINDOW_FACTORY_IID "org.limdet.AnalysisWindowFactory/1.0"
Q_DECLARE_INTERFACE(limdet::AnalysisWindowFactory, LIMDET_ANALYSIS_WINDOW_FACTORY_IID)
