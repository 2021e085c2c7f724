#include "ui/study_trail.h"

#include "archive/archive_error.h"
#include "ui/archive_session.h"
#include "ui/interaction.h"
#include "ui/study_document.h"

#include <QCoreApplication>

namespace limdet {

namespace {
QString tr(const char* text) { return QCoreApplication::translate("StudyTrail", text); }
} // namespace

StudySubject studySubject(const StudyDocument* document)
{
    if (!document)
        return {};
    return {document->archivedVersion(), document->caption(), document->isModified()};
}

bool recordAction(QWidget* parent, Recording kind, const QString& action, TrailParameters parameters,
                  const std::optional<qint64>& study, const std::optional<qint64>& version)
{
    ArchiveSession* session = archiveSession();
    if (!session)
        return true;
    if (!session->user()) {
        if (kind == Recording::View)
            return true;
        interaction().showError(parent, tr("Inicie sesión en el archivo del laboratorio para imprimir o exportar: "
                                           "cada copia de un estudio queda registrada con su autor. No se imprimió "
                                           "ni se exportó nada."));
        return false;
    }
    try {
        session->archive()->record(action, parameters, study, version);
        return true;
    } catch (const ArchiveError& error) {
        if (kind == Recording::View) {
            interaction().showError(
                parent, error.message() + tr("\nLo que se muestra no quedó registrado en el archivo del laboratorio."));
            return true;
        }
        interaction().showError(parent, error.message() + tr("\nSin su registro no se imprime ni se exporta: no se "
                                                             "imprimió ni se exportó nada. El estudio sigue abierto "
                                                             "como estaba."));
        return false;
    }
}

bool recordStudyAction(QWidget* parent, Recording kind, const QString& action, const StudySubject& subject,
                       TrailParameters parameters)
{
    parameters.emplace_back(QStringLiteral("document"), subject.document);
    parameters.emplace_back(QStringLiteral("modified"),
                            subject.modified ? QStringLiteral("yes") : QStringLiteral("no"));
    std::optional<qint64> study;
    std::optional<qint64> version;
    if (subject.version) {
        study = subject.version->study;
        version = subject.version->number;
    }
    return recordAction(parent, kind, action, std::move(parameters), study, version);
}

} // namespace limdet
