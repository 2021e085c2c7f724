// What the archive refuses or fails to do, with the Spanish text the user sees.
#pragma once

#include <QString>

#include <stdexcept>

namespace limdet {

class ArchiveError : public std::runtime_error {
public:
    explicit ArchiveError(const QString& message);
    ~ArchiveError() override;
    QString message() const { return message_; }

private:
    QString message_;
};

} // namespace limdet
