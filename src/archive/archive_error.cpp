/*
 * Keeps the user's Spanish message both as a QString and, converted, as what().
 */
#include "archive/archive_error.h"

namespace limdet {

ArchiveError::ArchiveError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

ArchiveError::~ArchiveError() = default;

} // namespace limdet
