// The plugin limdet loads for the archive window (app/window_plugins.h): it
// makes the window, whose code is here alone.
#include "results/archive_window.h"
#include "ui/archive_window_factory.h"

#include <QObject>

namespace limdet {

class ArchiveWindowPlugin : public QObject, public ArchiveWindowFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LIMDET_ARCHIVE_WINDOW_FACTORY_IID)
    Q_INTERFACES(limdet::ArchiveWindowFactory)
public:
    QWidget* makeWindow(StudyHost* host, Archive& archive) const override { return new ArchiveWindow(host, archive); }
};

} // namespace limdet

#include "archive_window_plugin.moc"
