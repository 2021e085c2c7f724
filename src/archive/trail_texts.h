// The actions of the audit trail: which ones the program records through
// Archive::record (and with which parameters), and the Spanish sentence an
// entry is shown as. The trail stores language-neutral codes with
// parameters; only the windows speak Spanish.
#pragma once

#include "archive/trail_entry.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace limdet {

// An action the program records itself (study.opened, results.shown, …):
// the parameters it must carry and those it may carry. The archive's own
// actions (session.*, account.*, version.saved, …) are not among them.
struct RecordableAction {
    QString code;
    QStringList required;
    QStringList optional;
};
const std::vector<RecordableAction>& recordableActions();
// The recordable action with this code; nullptr when the program may not record it.
const RecordableAction* recordableAction(const QString& code);

// The Spanish sentence of an entry: what was done, on which study and
// version, with its parameters. An unknown code is shown as such, with its
// parameters as stored.
QString trailActionText(const QString& action, const QString& parameters, std::optional<qint64> study = std::nullopt,
                        std::optional<qint64> version = std::nullopt);
QString trailActionText(const TrailEntry& entry);

// An action code's short Spanish name ("Versión guardada"), as the trail's
// column and filter show it; an unknown code as it is. The codes in the
// order the filter offers them.
QString trailActionName(const QString& code);
QStringList trailActionCodes();
// The Spanish name of a role code; the code itself when unknown.
QString trailRoleName(const QString& code);

} // namespace limdet
