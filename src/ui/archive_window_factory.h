// The archive window as the plugin that holds it makes it: the interface
// limdet and the plugin agree on, as for the validation analysis window
// (ui/analysis_window_factory.h). The window is the second user of Qt
// Charts (the limits plot), which limdet loads only when it is opened.
#pragma once

#include <QtPlugin>

class QWidget;

namespace limdet {

class Archive;
class StudyHost;

class ArchiveWindowFactory {
public:
    virtual ~ArchiveWindowFactory() = default;

    // The window "Archivo del laboratorio" on `archive`, not yet shown; it
    // opens versions through `host` and has the archive check each
    // version's signatures.
    virtual QWidget* makeWindow(StudyHost* host, Archive& archive) const = 0;
};

} // namespace limdet

#define LIMDET_ARCHIVE_WINDOW_FACTORY_IID "org.limdet.ArchiveWindowFactory/1.1"
Q_DECLARE_INTERFACE(limdet::ArchiveWindowFactory, LIMDET_ARCHIVE_WINDOW_FACTORY_IID)
