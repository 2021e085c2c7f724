// Saves as the program's Save does with a lab archive (StudyDocument with an
// ArchiveSession), without windows: the analyst's answers scripted. Shared
// by bench_save and the kill check's driver
// (scripts/crash_during_save/archived_save_driver).
#pragma once

#include "archive/archive.h"
#include "archive/archive_settings.h"
#include "core/study_file.h"
#include "maximal_study.h"
#include "ui/archive_session.h"
#include "ui/interaction.h"
#include "ui/study_document.h"

#include <QString>

#include <memory>
#include <string>

namespace limdet::bench {

// A maximal study in two variants that differ in every value and in the
// method's name, with the texts of a real one.
inline StudyRecord namedMaximalStudy(int variant)
{
    StudyRecord s = maximalStudy(variant);
    s.setText(StudyField::MethodName, variant ? "Valoración de cafeína, repetición" : "Valoración de cafeína");
    s.setText(StudyField::AnalystName, "Q. F. B. Ana López");
    s.setText(StudyField::AnalysisDate, "17/12/2026");
    s.setText(StudyField::QuantityUnits, "mg");
    s.setText(StudyField::PropertyName, "Absorbancia");
    return s;
}

// The analyst's answers: the file's name when first saved, a reason for
// every later version.
class ScriptedSaves : public QtInteraction {
public:
    explicit ScriptedSaves(QString path) : path_(std::move(path)) {}
    std::optional<QString> saveFileName(QWidget*, const FileDialogOptions&) override { return path_; }
    std::optional<Reason> askReason(QWidget*, const ReasonRequest&) override
    {
        return Reason{QStringLiteral("new_data"), QString()};
    }

private:
    QString path_;
};

// The study of a window whose values change between the two variants
// before each save.
class AlternatingStudy : public StudyContents {
public:
    AlternatingStudy() : bytes_{encodeStudyFile(namedMaximalStudy(0)), encodeStudyFile(namedMaximalStudy(1))} {}
    const std::string& bytes(int variant) const { return bytes_[variant]; }
    void change() { next_ = 1 - next_; }
    bool readyToWrite() override { return true; }
    std::string fileBytes() const override { return bytes_[next_]; }

private:
    std::string bytes_[2];
    int next_ = 0;
};

// The program's archive session on the SQLite file `archiveFile`, with
// `userId` signed in. Throws ArchiveError.
inline void startArchiveSession(const QString& archiveFile, const QString& userId, const QString& password)
{
    ArchiveSettings settings;
    settings.file = archiveFile;
    auto archive = Archive::open(settings.location());
    archive->signIn(userId, password);
    auto session = std::make_unique<ArchiveSession>(settings);
    session->adoptArchive(std::move(archive));
    setArchiveSession(std::move(session));
}

} // namespace limdet::bench
