/*
 * Turns audit-trail entries into Spanish sentences and names for display, and lists the actions
 * that can be recorded with their parameters. The codes stored in entries for actions, roles,
 * refusal reasons, pages, layouts and signature meanings are language-neutral; each is looked up
 * in a small table and translated in the "TrailTexts" context, and an unknown code is shown as it
 * is. trailActionText reads the entry's parameters by name through Parameters and picks its
 * sentence by the action code, while actionNames gives the names and order used by the trail's
 * filter.
 */
#include "archive/trail_texts.h"

#include "archive/signatures.h"

#include <QCoreApplication>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace limdet {

namespace {

// The context matches the QT_TRANSLATE_NOOP marks below, so the texts extracted from them are
// found at run time.
QString tr(const char* text) { return QCoreApplication::translate("TrailTexts", text); }

// The Spanish text of a parameter's code from a table of codes and texts;
// a code not in it as it is.
QString textOf(const QString& code, std::initializer_list<std::pair<const char*, const char*>> texts)
{
    // A linear search where the first match wins; an unknown code comes back raw, so it still
    // shows in the trail.
    for (const auto& [known, text] : texts)
        if (code == QLatin1String(known))
            return tr(text);
    return code;
}

QString roleText(const QString& code)
{
    return textOf(code, {{"analyst", QT_TRANSLATE_NOOP("TrailTexts", "analista")},
                         {"reviewer", QT_TRANSLATE_NOOP("TrailTexts", "revisor")},
                         {"administrator", QT_TRANSLATE_NOOP("TrailTexts", "administrador")}});
}

QString refusalText(const QString& why)
{
    return textOf(why, {{"unknown_account", QT_TRANSLATE_NOOP("TrailTexts", "la cuenta no existe")},
                        {"inactive", QT_TRANSLATE_NOOP("TrailTexts", "la cuenta está desactivada")},
                        {"locked", QT_TRANSLATE_NOOP("TrailTexts", "la cuenta está bloqueada")},
                        {"wrong_password", QT_TRANSLATE_NOOP("TrailTexts", "contraseña incorrecta")}});
}

QString pageText(const QString& page)
{
    return textOf(page, {{"general", QT_TRANSLATE_NOOP("TrailTexts", "la página «Información y Datos Generales»")},
                         {"results", QT_TRANSLATE_NOOP("TrailTexts",
                                                       "la página «Límite de Detección y Cuantificación del Sistema»")},
                         {"analysis", QT_TRANSLATE_NOOP("TrailTexts", "el análisis de validación")}});
}

QString layoutText(const QString& layout)
{
    return textOf(layout, {{"laser", QT_TRANSLATE_NOOP("TrailTexts", "Lasser")},
                           {"deskjet", QT_TRANSLATE_NOOP("TrailTexts", "Deskjet")},
                           {"a4", QT_TRANSLATE_NOOP("TrailTexts", "A4")}});
}

QString meaningText(const QString& code)
{
    // Signature meanings are decoded and named by the signatures module; an unrecognised code is
    // shown raw.
    const auto meaning = signatureMeaningFromCode(code);
    return meaning ? signatureMeaningText(*meaning) : code;
}

QString signatureRefusalText(const QString& why)
{
    return textOf(
        why,
        {{"locked", QT_TRANSLATE_NOOP("TrailTexts", "la cuenta está bloqueada o desactivada")},
         {"no_version", QT_TRANSLATE_NOOP("TrailTexts", "la versión no existe")},
         {"not_latest", QT_TRANSLATE_NOOP("TrailTexts", "no es la última versión del estudio")},
         {"not_author", QT_TRANSLATE_NOOP("TrailTexts", "solo quien guardó la versión la firma como realizada")},
         {"author", QT_TRANSLATE_NOOP("TrailTexts", "quien guardó la versión no la revisa ni la aprueba")},
         {"role", QT_TRANSLATE_NOOP("TrailTexts", "solo un revisor o un administrador aprueba")},
         {"twice", QT_TRANSLATE_NOOP("TrailTexts", "ya la había firmado con ese significado")},
         {"wrong_password", QT_TRANSLATE_NOOP("TrailTexts", "contraseña incorrecta")},
         {"version_damaged", QT_TRANSLATE_NOOP("TrailTexts", "los bytes de la versión no coinciden con su SHA-256")},
         {"no_results", QT_TRANSLATE_NOOP("TrailTexts", "los resultados no se pueden calcular")},
         {"key_unusable", QT_TRANSLATE_NOOP("TrailTexts", "la clave de firma de la cuenta no se puede usar")}});
}

// The parameters of an entry by name; an absent one is empty.
class Parameters {
public:
    // Holds a reference to the serialised text, so a Parameters must not outlive it; each lookup
    // parses the whole text again.
    explicit Parameters(const QString& serialised) : serialised_(serialised) {}
    QString operator[](const char* name) const
    {
        // An absent name or an unparsable text gives an empty string, so a sentence shows a blank
        // instead of failing.
        return parameter(serialised_, QLatin1String(name)).value_or(QString());
    }

private:
    const QString& serialised_;
};

// What a view, print or export was of: an archived version (and whether
// the study had changes not saved yet), or a study not in the archive.
QString subjectText(const Parameters& p, std::optional<qint64> study, std::optional<qint64> version)
{
    // Both study and version are needed for the archived wording. arg fills the lowest marker
    // first, so the study goes to %1 and the version to %2, and a translation may reorder them.
    if (study && version) {
        QString text = tr(" de la versión %2 del estudio %1").arg(*study).arg(*version);
        // Only the exact value "yes" adds the unsaved-changes note.
        if (p["modified"] == QLatin1String("yes"))
            text += tr(", con cambios sin guardar");
        return text;
    }
    const QString document = p["document"];
    // Without a document parameter the study is not named.
    return document.isEmpty() ? tr(" de un estudio no archivado")
                              : tr(" de un estudio no archivado (%1)").arg(document);
}

} // namespace

const std::vector<RecordableAction>& recordableActions()
{
    // These are used only in the static vector's initialiser, which runs on the first call.
    const QString document = QStringLiteral("document");
    const QString modified = QStringLiteral("modified");
    // archive.settings_changed is the only action here with a third list, which holds
    // previous_place, the one parameter of it that trailActionText shows only when it is not
    // empty.
    static const std::vector<RecordableAction> actions{
        {QStringLiteral("study.opened"), {QStringLiteral("file"), QStringLiteral("sha256")}, {}},
        {QStringLiteral("results.shown"), {document, modified}, {}},
        {QStringLiteral("report.shown"), {document, modified}, {}},
        {QStringLiteral("analysis.shown"), {document, modified}, {}},
        {QStringLiteral("study.printed"), {document, modified, QStringLiteral("page"), QStringLiteral("layout")}, {}},
        {QStringLiteral("study.exported"),
         {document, modified, QStringLiteral("format"), QStringLiteral("file"), QStringLiteral("sha256")},
         {}},
        {QStringLiteral("version.viewed"), {QStringLiteral("sha256")}, {}},
        {QStringLiteral("record.exported"), {QStringLiteral("file"), QStringLiteral("sha256")}, {}},
        {QStringLiteral("trail.exported"),
         {QStringLiteral("format"), QStringLiteral("file"), QStringLiteral("sha256"), QStringLiteral("entries")},
         {}},
        {QStringLiteral("archive.settings_changed"),
         {QStringLiteral("kind"), QStringLiteral("place"), QStringLiteral("idle_minutes"),
          QStringLiteral("workstation")},
         {QStringLiteral("previous_place")}},
    };
    return actions;
}

const RecordableAction* recordableAction(const QString& code)
{
    const auto& actions = recordableActions();
    // Returns a pointer into the static vector, which stays valid, or nullptr for a code that is
    // not recordable.
    const auto found =
        std::find_if(actions.begin(), actions.end(), [&](const RecordableAction& a) { return a.code == code; });
    return found == actions.end() ? nullptr : &*found;
}

QString trailActionText(const QString& action, const QString& parameters, std::optional<qint64> study,
                        std::optional<qint64> version)
{
    const Parameters p(parameters);
    // Action codes are compared exactly, and the first matching branch gives the sentence.
    const auto is = [&](const char* code) { return action == QLatin1String(code); };
    if (is("archive.created"))
        return tr("Creó el archivo del laboratorio (esquema %1).").arg(p["schema"]);
    if (is("account.created")) {
        const QString name = p["full_name"];
        // Without a full name the role moves to %2; for example account "ana" with role "reviewer"
        // reads "Creó la cuenta ana (revisor)."
        return name.isEmpty() ? tr("Creó la cuenta %1 (%2).").arg(p["account"], roleText(p["role"]))
                              : tr("Creó la cuenta %1, %2 (%3).").arg(p["account"], name, roleText(p["role"]));
    }
    if (is("account.locked"))
        return tr("Se bloqueó la cuenta %1 tras %2 contraseñas incorrectas seguidas.")
            .arg(p["account"], p["failed_attempts"]);
    if (is("account.unlocked"))
        return tr("Desbloqueó la cuenta %1.").arg(p["account"]);
    // The entries that make a key pair name it.
    const QString newKey = p["public_key"].isEmpty() ? QString() : tr(" Nueva clave de firma %1.").arg(p["key"]);
    if (is("account.password_reset"))
        return tr("Restableció la contraseña de la cuenta %1.").arg(p["account"]) + newKey;
    if (is("account.key_created"))
        return tr("Se creó la clave de firma %2 de la cuenta %1.").arg(p["account"], p["key"]);
    if (is("account.deactivated"))
        return tr("Desactivó la cuenta %1.").arg(p["account"]);
    // With a key but no new one, the sentence says the existing key is now protected by the new
    // password; otherwise newKey, possibly empty, is appended.
    if (is("account.password_changed"))
        return tr("Cambió la contraseña de la cuenta %1.").arg(p["account"]) +
               (newKey.isEmpty() && !p["key"].isEmpty()
                    ? tr(" La clave de firma %1 queda protegida con la contraseña nueva.").arg(p["key"])
                    : newKey);
    if (is("session.signed_in"))
        return tr("Inició sesión en el puesto %1.").arg(p["workstation"]) + newKey;
    // Entries that need a study and a version but lack either fall through every branch to the
    // unknown-action text below.
    if (is("version.signed") && study && version)
        return tr("Firmó la versión %2 del estudio %1 como «%3» (clave %4).")
            .arg(*study)
            .arg(*version)
            .arg(meaningText(p["meaning"]), p["key"]);
    if (is("signature.refused") && study && version)
        return tr("Se rechazó la firma «%3» de la versión %2 del estudio %1: %4.")
            .arg(*study)
            .arg(*version)
            .arg(meaningText(p["meaning"]), signatureRefusalText(p["why"]));
    if (is("session.signed_out"))
        return tr("Cerró la sesión.");
    if (is("session.refused"))
        return tr("Se rechazó el inicio de sesión de %1: %2.").arg(p["account"], refusalText(p["why"]));
    if (is("version.saved") && study && version)
        return tr("Guardó la versión %2 del estudio %1 (%3 cambios, %4 bytes) en el puesto %5.")
            .arg(*study)
            .arg(*version)
            .arg(p["changes"], p["bytes"], p["workstation"]);
    if (is("study.imported") && study && version)
        return tr("Importó el archivo %3 como versión %2 del estudio %1.").arg(*study).arg(*version).arg(p["file"]);
    if (is("clock.went_back"))
        return tr("El reloj del puesto marcaba %1, antes que la última entrada del registro (%2).")
            .arg(p["clock_utc"], p["last_utc"]);
    if (is("study.opened")) {
        // With a study and version the file is named as an archived version; otherwise as a file
        // outside the archive, with its SHA-256.
        if (study && version)
            return tr("Abrió el archivo %1: versión %3 del estudio %2.")
                .arg(p["file"], QString::number(*study), QString::number(*version));
        return tr("Abrió el archivo %1, que no está en el archivo del laboratorio (SHA-256 %2).")
            .arg(p["file"], p["sha256"]);
    }
    if (is("results.shown"))
        return tr("Vio los resultados de detección y cuantificación%1.").arg(subjectText(p, study, version));
    if (is("report.shown"))
        return tr("Vio el informe%1.").arg(subjectText(p, study, version));
    if (is("analysis.shown"))
        return tr("Vio el análisis de validación%1.").arg(subjectText(p, study, version));
    if (is("study.printed"))
        return tr("Imprimió %1 (%2)%3.")
            .arg(pageText(p["page"]), layoutText(p["layout"]), subjectText(p, study, version));
    if (is("study.exported"))
        return tr("Exportó el análisis de validación en %1 al archivo %2%3.")
            .arg(p["format"].toUpper(), p["file"], subjectText(p, study, version));
    if (is("version.viewed"))
        return study && version
                   ? tr("Abrió en solo lectura la versión %2 del estudio %1 desde el archivo del "
                        "laboratorio.")
                         .arg(*study)
                         .arg(*version)
                   : tr("Abrió en solo lectura una versión del archivo del laboratorio (SHA-256 %1).").arg(p["sha256"]);
    if (is("record.exported"))
        return study && version ? tr("Exportó la versión %2 del estudio %1 con sus firmas al archivo %3.")
                                      .arg(*study)
                                      .arg(*version)
                                      .arg(p["file"])
                                : tr("Exportó una versión con sus firmas al archivo %1.").arg(p["file"]);
    if (is("trail.exported")) {
        // A trail export covers either one study or the whole archive; the version is not used.
        const QString scope = study ? tr("del estudio %1").arg(*study) : tr("del archivo del laboratorio");
        return tr("Exportó %1 entradas del registro de auditoría %2 en %3 al archivo %4.")
            .arg(p["entries"], scope, p["format"].toUpper(), p["file"]);
    }
    if (is("archive.settings_changed")) {
        // Only kind "server" reads as the laboratory archive on a server; any other kind reads as
        // a local file.
        const QString where =
            p["kind"] == QLatin1String("server") ? tr("el archivo del laboratorio en %1") : tr("el archivo local %1");
        QString text = tr("Configuró el puesto %1 para usar %2").arg(p["workstation"], where.arg(p["place"]));
        // The previous place is appended only when it is not empty.
        if (const QString previous = p["previous_place"]; !previous.isEmpty())
            text += tr(" (antes: %1)").arg(previous);
        return text + tr("; la sesión se bloquea tras %1 minutos sin actividad.").arg(p["idle_minutes"]);
    }
    // Unknown actions show their code and, when present, their raw serialised parameters, so no
    // entry is hidden.
    QString text = tr("Acción desconocida: %1").arg(action);
    if (!parameters.isEmpty())
        text += tr(" (%1)").arg(parameters);
    return text + QLatin1Char('.');
}

namespace {

// The name is kept untranslated and translated on each use, so a change of language takes effect.
struct ActionName {
    const char* code;
    const char* name;
};

// Every action of the trail, with its Spanish name, in the order the
// trail's filter offers them.
const std::vector<ActionName>& actionNames()
{
    // Built once on the first call; its order is the order the filter lists and trailActionCodes
    // returns.
    static const std::vector<ActionName> names{
        {"archive.created", QT_TRANSLATE_NOOP("TrailTexts", "Archivo creado")},
        {"archive.settings_changed", QT_TRANSLATE_NOOP("TrailTexts", "Puesto configurado")},
        {"account.created", QT_TRANSLATE_NOOP("TrailTexts", "Cuenta creada")},
        {"account.locked", QT_TRANSLATE_NOOP("TrailTexts", "Cuenta bloqueada")},
        {"account.unlocked", QT_TRANSLATE_NOOP("TrailTexts", "Cuenta desbloqueada")},
        {"account.password_changed", QT_TRANSLATE_NOOP("TrailTexts", "Contraseña cambiada")},
        {"account.password_reset", QT_TRANSLATE_NOOP("TrailTexts", "Contraseña restablecida")},
        {"account.deactivated", QT_TRANSLATE_NOOP("TrailTexts", "Cuenta desactivada")},
        {"account.key_created", QT_TRANSLATE_NOOP("TrailTexts", "Clave de firma creada")},
        {"session.signed_in", QT_TRANSLATE_NOOP("TrailTexts", "Inicio de sesión")},
        {"session.signed_out", QT_TRANSLATE_NOOP("TrailTexts", "Fin de sesión")},
        {"session.refused", QT_TRANSLATE_NOOP("TrailTexts", "Inicio de sesión rechazado")},
        {"version.saved", QT_TRANSLATE_NOOP("TrailTexts", "Versión guardada")},
        {"version.viewed", QT_TRANSLATE_NOOP("TrailTexts", "Versión abierta en solo lectura")},
        {"version.signed", QT_TRANSLATE_NOOP("TrailTexts", "Versión firmada")},
        {"signature.refused", QT_TRANSLATE_NOOP("TrailTexts", "Firma rechazada")},
        {"study.imported", QT_TRANSLATE_NOOP("TrailTexts", "Estudio importado")},
        {"study.opened", QT_TRANSLATE_NOOP("TrailTexts", "Estudio abierto")},
        {"results.shown", QT_TRANSLATE_NOOP("TrailTexts", "Resultados vistos")},
        {"report.shown", QT_TRANSLATE_NOOP("TrailTexts", "Informe visto")},
        {"analysis.shown", QT_TRANSLATE_NOOP("TrailTexts", "Análisis visto")},
        {"study.printed", QT_TRANSLATE_NOOP("TrailTexts", "Impresión")},
        {"study.exported", QT_TRANSLATE_NOOP("TrailTexts", "Exportación")},
        {"trail.exported", QT_TRANSLATE_NOOP("TrailTexts", "Registro exportado")},
        {"record.exported", QT_TRANSLATE_NOOP("TrailTexts", "Versión exportada con sus firmas")},
        {"clock.went_back", QT_TRANSLATE_NOOP("TrailTexts", "Reloj atrasado")},
    };
    return names;
}

} // namespace

QString trailActionName(const QString& code)
{
    // Linear search; an unknown code comes back as it is.
    for (const ActionName& name : actionNames())
        if (code == QLatin1String(name.code))
            return tr(name.name);
    return code;
}

QStringList trailActionCodes()
{
    QStringList codes;
    for (const ActionName& name : actionNames())
        codes << QString::fromLatin1(name.code);
    return codes;
}

QString trailRoleName(const QString& code) { return roleText(code); }

QString trailActionText(const TrailEntry& entry)
{
    // Only the action, parameters, study and version shape the text; the sequence, time, user and
    // hashes are not used.
    return trailActionText(entry.action, entry.parameters, entry.study, entry.version);
}

} // namespace limdet
