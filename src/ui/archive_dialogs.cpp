#include "ui/archive_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace limdet {

namespace {

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLineEdit* namedEdit(const char* name, QWidget* parent, bool password = false)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QDialogButtonBox* okCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setText(QDialog::tr("Aceptar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QDialog::tr("Cancelar"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

SignInDialog::SignInDialog(const SignInRequest& request, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SignInDialog"));
    setWindowTitle(request.fixedUser ? tr("Sesión bloqueada") : tr("Iniciar sesión"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plainLabel(request.fixedUser
                                     ? tr("La sesión se bloqueó por inactividad. Escriba su contraseña para seguir.")
                                     : tr("Archivo del laboratorio: %1").arg(request.place),
                                 this));
    auto* form = new QFormLayout;
    userIdEdit = namedEdit("userIdEdit", this);
    userIdEdit->setText(request.userId);
    userIdEdit->setReadOnly(request.fixedUser);
    passwordEdit = namedEdit("passwordEdit", this, true);
    serverPasswordEdit = namedEdit("serverPasswordEdit", this, true);
    form->addRow(tr("&Usuario:"), userIdEdit);
    form->addRow(tr("&Contraseña:"), passwordEdit);
    if (request.serverPassword)
        form->addRow(tr("Contraseña del &servidor:"), serverPasswordEdit);
    else
        serverPasswordEdit->hide();
    layout->addLayout(form);
    buttons = okCancel(this);
    layout->addWidget(buttons);
    connect(userIdEdit, &QLineEdit::textChanged, this, &SignInDialog::updateOk);
    connect(passwordEdit, &QLineEdit::textChanged, this, &SignInDialog::updateOk);
    if (request.fixedUser)
        passwordEdit->setFocus();
    setMinimumWidth(380);
    updateOk();
}

void SignInDialog::updateOk()
{
    buttons->button(QDialogButtonBox::Ok)
        ->setEnabled(!userIdEdit->text().trimmed().isEmpty() && !passwordEdit->text().isEmpty());
}

SignInAnswer SignInDialog::answer() const
{
    return {userIdEdit->text().trimmed(), passwordEdit->text(), serverPasswordEdit->text()};
}

ReasonDialog::ReasonDialog(const ReasonRequest& request, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReasonDialog"));
    setWindowTitle(tr("Motivo del cambio"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plainLabel(tr("Estudio %1, versión %2 (%3 cambios). ¿Por qué se cambió el estudio?")
                                     .arg(request.study)
                                     .arg(request.version)
                                     .arg(request.changes),
                                 this));
    auto* form = new QFormLayout;
    reasonCombo = new QComboBox(this);
    reasonCombo->setObjectName(QStringLiteral("reasonCombo"));
    reasonCombo->addItem(tr("(elija un motivo)"), QString());
    for (const ReasonChoice& choice : reasonChoices())
        reasonCombo->addItem(choice.label, choice.code);
    reasonTextEdit = namedEdit("reasonTextEdit", this);
    reasonTextEdit->setMaxLength(500);
    form->addRow(tr("&Motivo:"), reasonCombo);
    form->addRow(tr("&Explicación:"), reasonTextEdit);
    layout->addLayout(form);
    buttons = okCancel(this);
    layout->addWidget(buttons);
    connect(reasonCombo, &QComboBox::currentIndexChanged, this, &ReasonDialog::updateOk);
    connect(reasonTextEdit, &QLineEdit::textChanged, this, &ReasonDialog::updateOk);
    setMinimumWidth(480);
    updateOk();
}

void ReasonDialog::updateOk()
{
    const QString code = reasonCombo->currentData().toString();
    const bool needsText = code == QStringLiteral("other");
    buttons->button(QDialogButtonBox::Ok)
        ->setEnabled(!code.isEmpty() && (!needsText || !reasonTextEdit->text().trimmed().isEmpty()));
}

Reason ReasonDialog::answer() const
{
    return {reasonCombo->currentData().toString(), reasonTextEdit->text().trimmed()};
}

ArchiveSetupDialog::ArchiveSetupDialog(const std::optional<ArchiveSettings>& current, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ArchiveSetupDialog"));
    setWindowTitle(tr("Archivo del laboratorio"));
    const ArchiveSettings settings = current.value_or(ArchiveSettings{});
    auto* layout = new QVBoxLayout(this);
    localRadio = new QRadioButton(tr("Archivo &local en este PC (SQLite)"), this);
    localRadio->setObjectName(QStringLiteral("localRadio"));
    serverRadio = new QRadioButton(tr("Servidor del &laboratorio (PostgreSQL)"), this);
    serverRadio->setObjectName(QStringLiteral("serverRadio"));
    layout->addWidget(localRadio);

    localBox_ = new QGroupBox(this);
    auto* localForm = new QFormLayout(localBox_);
    fileEdit = namedEdit("fileEdit", localBox_);
    fileEdit->setText(settings.file);
    localForm->addRow(tr("&Archivo:"), fileEdit);
    createCheck = new QCheckBox(tr("&Crear el archivo, con su primer administrador"), localBox_);
    createCheck->setObjectName(QStringLiteral("createCheck"));
    localForm->addRow(createCheck);
    layout->addWidget(localBox_);

    adminBox_ = new QGroupBox(tr("Primer administrador"), this);
    auto* adminForm = new QFormLayout(adminBox_);
    adminIdEdit = namedEdit("adminIdEdit", adminBox_);
    adminNameEdit = namedEdit("adminNameEdit", adminBox_);
    adminPasswordEdit = namedEdit("adminPasswordEdit", adminBox_, true);
    adminPasswordRepeatEdit = namedEdit("adminPasswordRepeatEdit", adminBox_, true);
    adminForm->addRow(tr("&Usuario:"), adminIdEdit);
    adminForm->addRow(tr("&Nombre completo:"), adminNameEdit);
    adminForm->addRow(tr("C&ontraseña:"), adminPasswordEdit);
    adminForm->addRow(tr("&Repetir contraseña:"), adminPasswordRepeatEdit);
    layout->addWidget(adminBox_);

    layout->addWidget(serverRadio);
    serverBox_ = new QGroupBox(this);
    auto* serverForm = new QFormLayout(serverBox_);
    hostEdit = namedEdit("hostEdit", serverBox_);
    hostEdit->setText(settings.host);
    portSpin = new QSpinBox(serverBox_);
    portSpin->setObjectName(QStringLiteral("portSpin"));
    portSpin->setRange(1, 65535);
    portSpin->setValue(settings.port);
    databaseEdit = namedEdit("databaseEdit", serverBox_);
    databaseEdit->setText(settings.database.isEmpty() ? QStringLiteral("limdet") : settings.database);
    roleEdit = namedEdit("roleEdit", serverBox_);
    roleEdit->setText(settings.user.isEmpty() ? QStringLiteral("limdet_app") : settings.user);
    serverForm->addRow(tr("&Servidor o carpeta del socket:"), hostEdit);
    serverForm->addRow(tr("&Puerto:"), portSpin);
    serverForm->addRow(tr("&Base de datos:"), databaseEdit);
    serverForm->addRow(tr("R&ol:"), roleEdit);
    QLabel* note = plainLabel(tr("La contraseña del servidor no se guarda: se pide al iniciar sesión."), serverBox_);
    // On one line: a wrapped label in a form is given too little height.
    note->setWordWrap(false);
    serverForm->addRow(note);
    layout->addWidget(serverBox_);

    auto* idleForm = new QFormLayout;
    idleSpin = new QSpinBox(this);
    idleSpin->setObjectName(QStringLiteral("idleSpin"));
    idleSpin->setRange(1, 480);
    idleSpin->setValue(settings.idleMinutes);
    idleSpin->setSuffix(tr(" min"));
    idleForm->addRow(tr("Bloquear la sesión tras (sin uso):"), idleSpin);
    layout->addLayout(idleForm);

    buttons = okCancel(this);
    layout->addWidget(buttons);

    (settings.kind == ArchiveLocation::Kind::Server ? serverRadio : localRadio)->setChecked(true);
    createCheck->setChecked(!current);
    connect(localRadio, &QRadioButton::toggled, this, &ArchiveSetupDialog::updateParts);
    connect(createCheck, &QCheckBox::toggled, this, &ArchiveSetupDialog::updateParts);
    updateParts();
}

void ArchiveSetupDialog::updateParts()
{
    const bool local = localRadio->isChecked();
    localBox_->setEnabled(local);
    adminBox_->setEnabled(local && createCheck->isChecked());
    serverBox_->setEnabled(!local);
}

ArchiveSetup ArchiveSetupDialog::answer() const
{
    ArchiveSetup setup;
    const bool local = localRadio->isChecked();
    setup.settings.kind = local ? ArchiveLocation::Kind::LocalFile : ArchiveLocation::Kind::Server;
    setup.settings.idleMinutes = idleSpin->value();
    if (local) {
        setup.settings.file = fileEdit->text().trimmed();
        setup.createNew = createCheck->isChecked();
        if (setup.createNew) {
            setup.adminId = adminIdEdit->text().trimmed();
            setup.adminFullName = adminNameEdit->text().trimmed();
            setup.adminPassword = adminPasswordEdit->text();
        }
    } else {
        setup.settings.host = hostEdit->text().trimmed();
        setup.settings.port = portSpin->value();
        setup.settings.database = databaseEdit->text().trimmed();
        setup.settings.user = roleEdit->text().trimmed();
    }
    return setup;
}

QString ArchiveSetupDialog::problem() const
{
    const ArchiveSetup setup = answer();
    if (setup.settings.kind == ArchiveLocation::Kind::LocalFile) {
        if (setup.settings.file.isEmpty())
            return tr("Escriba el nombre del archivo del laboratorio.");
        if (setup.createNew && (setup.adminId.isEmpty() || setup.adminFullName.isEmpty()))
            return tr("Escriba el usuario y el nombre completo del primer administrador.");
        if (setup.createNew && adminPasswordEdit->text() != adminPasswordRepeatEdit->text())
            return tr("Las dos contraseñas no coinciden.");
        return {};
    }
    if (setup.settings.host.isEmpty() || setup.settings.database.isEmpty() || setup.settings.user.isEmpty())
        return tr("Escriba el servidor, la base de datos y el rol.");
    return {};
}

void ArchiveSetupDialog::accept()
{
    const QString why = problem();
    if (!why.isEmpty()) {
        interaction().showMessage(this, why);
        return;
    }
    QDialog::accept();
}

std::optional<SignInAnswer> QtInteraction::askSignIn(QWidget* parent, const SignInRequest& request)
{
    SignInDialog dialog(request, parent);
    if (execDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.answer();
}

std::optional<Reason> QtInteraction::askReason(QWidget* parent, const ReasonRequest& request)
{
    ReasonDialog dialog(request, parent);
    if (execDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.answer();
}

std::optional<ArchiveSetup> QtInteraction::askArchiveSetup(QWidget* parent,
                                                           const std::optional<ArchiveSettings>& current)
{
    ArchiveSetupDialog dialog(current, parent);
    if (execDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.answer();
}

} // namespace limdet
