// The lab archive's dialogs: sign-in (and the password again for a locked
// session), the signing of a version, the reason for a new version, the archive's setup, a new
// password, a new account and the administrator's list of accounts. The
// program shows them through the dialog seam (Interaction).
#pragma once

#include "ui/interaction.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QPushButton;
class QTableWidget;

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

// "Firmar versión": what is signed, shown as plain text; the meaning
// (meaningCombo) and the password (passwordEdit), asked at every signing.
class SignatureDialog : public QDialog {
    Q_OBJECT
public:
    explicit SignatureDialog(const SignatureRequest& request, QWidget* parent = nullptr);
    SignatureAnswer answer() const;

    QComboBox* meaningCombo;
    QLineEdit* passwordEdit;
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
    QComboBox* tlsCombo;
    QLineEdit* caFileEdit;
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

// A new password, typed twice (and the current one for the user's own).
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswordDialog(const PasswordRequest& request, QWidget* parent = nullptr);
    PasswordAnswer answer() const;
    // Refuses to close while the two new passwords differ.
    void accept() override;

    QLineEdit* currentEdit;
    QLineEdit* newEdit;
    QLineEdit* repeatEdit;
    QDialogButtonBox* buttons;

private:
    void updateOk();
};

// A new account: user ID, full name, role and provisional password.
class NewAccountDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewAccountDialog(QWidget* parent = nullptr);
    NewAccountAnswer answer() const;
    // Refuses to close while the two passwords differ.
    void accept() override;

    QLineEdit* userIdEdit;
    QLineEdit* fullNameEdit;
    QComboBox* roleCombo;
    QLineEdit* passwordEdit;
    QLineEdit* repeatEdit;
    QDialogButtonBox* buttons;

private:
    void updateOk();
};

// The administrator's accounts: every account with its state, and the
// actions on the one chosen (each recorded by the archive in its trail;
// a refusal shown with the archive's message).
class AccountsDialog : public QDialog {
    Q_OBJECT
public:
    explicit AccountsDialog(Archive& archive, QWidget* parent = nullptr);

    QTableWidget* accountsTable;
    QPushButton* createButton;
    QPushButton* deactivateButton;
    QPushButton* unlockButton;
    QPushButton* resetButton;
    QDialogButtonBox* buttons;

private:
    // Reads the accounts again, keeping the chosen one chosen.
    void refresh(const QString& chosen = {});
    std::optional<Account> chosen() const;
    void updateButtons();
    // Runs an account action; the archive's refusal is shown.
    void act(const std::function<void()>& action, const QString& chosenAfter);
    void createAccount();
    void deactivate();
    void unlock();
    void resetPassword();

    Archive& archive_;
    std::vector<Account> accounts_;
};

} // namespace limdet
