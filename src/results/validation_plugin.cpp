// The plugin limdet loads for the validation analysis window
// (app/validation_plugin.h): it makes the window, whose code is here alone.
#include "results/validation_window.h"
#include "ui/analysis_window_factory.h"

#include <QObject>

namespace limdet {

class ValidationWindowPlugin : public QObject, public AnalysisWindowFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LIMDET_ANALYSIS_WINDOW_FACTORY_IID)
    Q_INTERFACES(limdet::AnalysisWindowFactory)
public:
    QWidget* makeWindow(StudyHost* host, AnalysisReport report) const override
    {
        return new ValidationWindow(host, std::move(report));
    }
};

} // namespace limdet

#include "validation_plugin.moc"
