// The lab archive's dialogs: sign-in (and the password again for a locked
// session), the reason for a new version, and the archive's setup. The
// program shows them through the dialog seam (Interaction).
#pragma once

#include "ui/interaction.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace limdet {

class SignInDialog : public QDialog {
    Q_OBJECT
public:
    explicit SignInDialog(const SignInRequest& request, QWidget* parent = nullptr);
    SignInAnswer answer() const;

    QLineEdit* userIdEdit;
    QLineEdit* passwordEdit;
    QLineEdit* serverPasswordEdit;
    QDialogButtonBox* buttons;

private:
    void updateOk();
};

class ReasonDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReasonDialog(const ReasonRequest& request, QWidget* parent = nullptr);
    Reason answer() const;

    QComboBox* reasonCombo;
    QLineEdit* reasonTextEdit;
    QDialogButtonBox* buttons;

private:
    void updateOk();
};

class ArchiveSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit ArchiveSetupDialog(const std::optional<ArchiveSettings>& current, QWidget* parent = nullptr);
    ArchiveSetup answer() const;
    // Refuses to close with a missing or mismatched entry, saying which.
    void accept() override;

    QRadioButton* localRadio;
    QRadioButton* serverRadio;
    QLineEdit* fileEdit;
    QCheckBox* createCheck;
    QLineEdit* adminIdEdit;
    QLineEdit* adminNameEdit;
    QLineEdit* adminPasswordEdit;
    QLineEdit* adminPasswordRepeatEdit;
    QLineEdit* hostEdit;
    QSpinBox* portSpin;
    QLineEdit* databaseEdit;
    QLineEdit* roleEdit;
    QSpinBox* idleSpin;
    QDialogButtonBox* buttons;

private:
    void updateParts();
    // The first thing missing or wrong, or empty when the answer is whole.
    QString problem() const;
    QGroupBox* localBox_;
    QGroupBox* adminBox_;
    QGroupBox* serverBox_;
};

} // namespace limdet
