// The text of a PDF as a reader gets it: pdftotext (poppler-utils) with
// its layout kept, the pages separated by form feeds.
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <optional>

namespace limdet::testing {

// Nothing when pdftotext is not installed or does not finish.
inline std::optional<QString> pdfText(const QString& path)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(30000))
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace limdet::testing
