// What the analyst does with a study, recorded in the lab archive's trail
// while an archive is set up and someone is signed in: opening a file,
// showing results, report and analysis, printing and exporting. Each entry
// names the archived version the study was last saved or opened as (or,
// for a study not in the archive, its window's caption) and whether it had
// changes not saved yet. Without an archive nothing is recorded and
// nothing changes.
#pragma once

#include "archive/archive.h"
#include "archive/trail_entry.h"

#include <QString>

#include <optional>

class QWidget;

namespace limdet {

class StudyDocument;

// The study an action is on, as its document was at that moment.
struct StudySubject {
    std::optional<SavedVersion> version;
    QString document; // the window's caption: the file's path, or "Nuevo"
    bool modified = false;
};
StudySubject studySubject(const StudyDocument* document);

enum class Recording {
    // Opening and showing: a record that cannot be written is told and the
    // action goes on (nothing of the analyst's is at stake); nobody signed
    // in records nothing.
    View,
    // Printing and exporting, copies of a GMP record that leave the
    // program: without a signed-in user or a written record they are
    // refused, with the reason, and the study stays as it was.
    Copy,
};

// Records `action` with `parameters` on `study`/`version`. True when the
// action may go on.
bool recordAction(QWidget* parent, Recording kind, const QString& action, TrailParameters parameters,
                  const std::optional<qint64>& study = std::nullopt,
                  const std::optional<qint64>& version = std::nullopt);
// The same on a study: its version, and the parameters document and modified.
bool recordStudyAction(QWidget* parent, Recording kind, const QString& action, const StudySubject& subject,
                       TrailParameters parameters = {});

} // namespace limdet
