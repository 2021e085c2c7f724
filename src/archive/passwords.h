// Passwords are kept only as Argon2id hashes (libsodium's encoded form,
// which holds the algorithm, its costs and the salt).
#pragma once

#include <QString>

namespace limdet {

// The rule a new password meets; empty when it does, else the Spanish reason.
QString newPasswordProblem(const QString& password);

QString hashPassword(const QString& password);

bool passwordMatches(const QString& storedHash, const QString& password);

} // namespace limdet
