// Writing a study file in place of the old one, as Save does.
#pragma once

#include <QString>

#include <functional>
#include <string>

namespace limdet {

// Writes `bytes` beside the file at `path` and puts them in its place only
// when all of them are written, so a failure (a full disk, a size limit, a
// crash) never leaves a truncated study behind; then clears the copies that
// earlier interrupted saves left beside it. Throws StudyError with the
// system's reason when the file cannot be written. `meanwhile`, when given,
// runs while the new file is written and synced, and the file is replaced
// only after it returned; when it throws, nothing is replaced (see
// writeFileReplacing).
void writeStudyFileReplacing(const QString& path, const std::string& bytes,
                             const std::function<void()>& meanwhile = {});

} // namespace limdet
