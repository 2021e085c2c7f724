// What the program records in the trail beside the archive's own entries
// (Archive::record: study opened, results, report and analysis shown,
// printed, exported, archive settings), on SQLite and PostgreSQL, and the
// Spanish sentence every action is shown as.
#include "archive/archive.h"
#include "archive/archive_error.h"
#include "archive/trail_entry.h"
#include "archive/trail_texts.h"

#include "archive_places.h"

#include <gtest/gtest.h>

inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

using namespace limdet;
using limdet::testing::Driver;
using limdet::testing::messageOf;
using limdet::testing::ScratchPlace;

namespace {

const QString adminPassword = QStringLiteral("clave-del-admin");

class TrailRecordTest : public ::testing::TestWithParam<Driver> {
protected:
    ScratchPlace place{GetParam()};
    std::unique_ptr<Archive> archive;

    void SetUp() override
    {
        archive =
            Archive::create(place.location(), QStringLiteral("admin"), QStringLiteral("Administradora"), adminPassword);
        archive->signIn(QStringLiteral("admin"), adminPassword);
        archive->createAccount(QStringLiteral("ana"), QStringLiteral("Ana Pérez"), Role::Analyst,
                               QStringLiteral("inicial-123"));
        archive->signOut();
        archive->signIn(QStringLiteral("ana"), QStringLiteral("inicial-123"));
        archive->changeOwnPassword(QStringLiteral("inicial-123"), QStringLiteral("clave-de-ana-1"));
    }
};

TrailParameters viewOf(const QString& document, const QString& modified)
{
    return {{QStringLiteral("document"), document}, {QStringLiteral("modified"), modified}};
}

} // namespace

TEST_P(TrailRecordTest, TheProgramsActionsJoinTheChainWithTheirStudyAndVersion)
{
    const SavedVersion saved = archive->saveVersion(std::nullopt, QByteArray("estudio"), {}, {});
    const QString awkward = QStringLiteral("/tmp/O'Brien; DROP TABLE trail; %1 & a=b.w8b");
    const qint64 opened = archive->record(QStringLiteral("study.opened"),
                                          {{QStringLiteral("file"), awkward}, {QStringLiteral("sha256"), saved.sha256}},
                                          saved.study, saved.number);
    const qint64 shown = archive->record(QStringLiteral("results.shown"), viewOf(QStringLiteral("Nuevo"), "yes"));
    const qint64 exported = archive->record(QStringLiteral("study.exported"),
                                            {{QStringLiteral("document"), awkward},
                                             {QStringLiteral("modified"), QStringLiteral("no")},
                                             {QStringLiteral("format"), QStringLiteral("csv")},
                                             {QStringLiteral("file"), QStringLiteral("/tmp/análisis.csv")},
                                             {QStringLiteral("sha256"), sha256Hex("a;b\n")}},
                                            saved.study, saved.number);
    EXPECT_EQ(shown, opened + 1);
    EXPECT_EQ(exported, opened + 2);

    const std::vector<TrailEntry> trail = archive->trail();
    const TrailEntry& open = trail.at(opened - 1);
    EXPECT_EQ(open.action, QStringLiteral("study.opened"));
    EXPECT_EQ(parameter(open.parameters, QStringLiteral("file")), std::optional<QString>(awkward));
    EXPECT_EQ(open.study, saved.study);
    EXPECT_EQ(open.version, saved.number);
    EXPECT_EQ(open.userId, QStringLiteral("ana"));
    EXPECT_EQ(open.fullName, QStringLiteral("Ana Pérez"));
    EXPECT_EQ(open.role, QStringLiteral("analyst"));
    EXPECT_FALSE(open.reasonCode);
    const TrailEntry& view = trail.at(shown - 1);
    EXPECT_FALSE(view.study);
    EXPECT_FALSE(view.version);
    EXPECT_EQ(trailActionText(view),
              QStringLiteral("Vio los resultados de detección y cuantificación de un estudio no archivado (Nuevo)."));
    EXPECT_EQ(trailActionText(trail.at(exported - 1)),
              QStringLiteral("Exportó el análisis de validación en CSV al archivo /tmp/análisis.csv de la versión 1 "
                             "del estudio 1."));
    const ArchiveVerdict verdict = archive->verify();
    EXPECT_TRUE(verdict.intact) << verdict.text().toStdString();
    EXPECT_EQ(verdict.headHash, trail.back().hash);
}

// Only the program's own actions, with exactly their parameters, on a
// version that exists, by someone signed in: anything else is refused and
// adds nothing to the trail.
TEST_P(TrailRecordTest, UnknownCodesAndWrongParametersAreRefusedAndNothingIsRecorded)
{
    const SavedVersion saved = archive->saveVersion(std::nullopt, QByteArray("estudio"), {}, {});
    const TrailParameters printed{{QStringLiteral("document"), QStringLiteral("a.w8b")},
                                  {QStringLiteral("modified"), QStringLiteral("no")},
                                  {QStringLiteral("page"), QStringLiteral("general")},
                                  {QStringLiteral("layout"), QStringLiteral("laser")}};
    TrailParameters extra = printed;
    extra.emplace_back(QStringLiteral("copies"), QStringLiteral("2"));
    TrailParameters twice = printed;
    twice.emplace_back(QStringLiteral("page"), QStringLiteral("results"));
    const TrailParameters missing(printed.begin(), printed.end() - 1);

    struct Case {
        const char* name;
        QString action;
        TrailParameters parameters;
        std::optional<qint64> study;
        std::optional<qint64> version;
        QString message;
    };
    const std::vector<Case> cases{
        {"unknown code", QStringLiteral("study.deleted"), printed, std::nullopt, std::nullopt,
         QStringLiteral("La acción «study.deleted» no se puede registrar: no es una de las que el programa registra. "
                        "No se registró nada.")},
        {"the archive's own code",
         QStringLiteral("version.saved"),
         {},
         saved.study,
         saved.number,
         QStringLiteral("La acción «version.saved» no se puede registrar: no es una de las que el programa registra. "
                        "No se registró nada.")},
        {"empty code",
         QString(),
         {},
         std::nullopt,
         std::nullopt,
         QStringLiteral("La acción «» no se puede registrar: no es una de las que el programa registra. No se "
                        "registró nada.")},
        {"missing parameter", QStringLiteral("study.printed"), missing, std::nullopt, std::nullopt,
         QStringLiteral("Falta el dato «layout» de la acción study.printed. No se registró nada.")},
        {"parameter of no such action", QStringLiteral("study.printed"), extra, std::nullopt, std::nullopt,
         QStringLiteral("La acción study.printed no lleva el dato «copies». No se registró nada.")},
        {"parameter twice", QStringLiteral("study.printed"), twice, std::nullopt, std::nullopt,
         QStringLiteral("El dato «page» de la acción study.printed aparece dos veces. No se registró nada.")},
        {"version without its study", QStringLiteral("study.printed"), printed, std::nullopt, saved.number,
         QStringLiteral("Una versión se nombra con su estudio. No se registró nada.")},
        {"no such version", QStringLiteral("study.printed"), printed, saved.study, saved.number + 1,
         QStringLiteral("No existe la versión 2 del estudio 1 en el archivo del laboratorio. No se registró nada.")},
        {"no such study", QStringLiteral("study.printed"), printed, saved.study + 5, std::nullopt,
         QStringLiteral("No existe el estudio 6 en el archivo del laboratorio. No se registró nada.")},
    };
    const size_t before = archive->trail().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messageOf([&] { archive->record(c.action, c.parameters, c.study, c.version); }), c.message);
    }
    archive->signOut();
    const size_t signedOut = archive->trail().size();
    EXPECT_EQ(signedOut, before + 1);
    EXPECT_EQ(messageOf([&] { archive->record(QStringLiteral("study.printed"), printed); }),
              QStringLiteral("Inicie una sesión en el archivo del laboratorio."));
    EXPECT_EQ(archive->trail().size(), signedOut);
    EXPECT_TRUE(archive->verify().intact);
}

INSTANTIATE_TEST_SUITE_P(Drivers, TrailRecordTest, ::testing::Values(Driver::Sqlite, Driver::Postgres),
                         [](const ::testing::TestParamInfo<Driver>& info) {
                             return std::string(info.param == Driver::Sqlite ? "SQLite" : "PostgreSQL");
                         });

// Every action of the trail, the archive's and the program's, as the
// windows show it.
TEST(TrailTexts, EveryActionIsShownInSpanish)
{
    struct Case {
        QString action;
        TrailParameters parameters;
        std::optional<qint64> study;
        std::optional<qint64> version;
        QString text;
    };
    const std::optional<qint64> none;
    const TrailParameters opened{{QStringLiteral("file"), QStringLiteral("/datos/100% puro %1.w8b")},
                                 {QStringLiteral("sha256"), QStringLiteral("ab12")}};
    const TrailParameters archivedView{{QStringLiteral("document"), QStringLiteral("/datos/e.w8b")},
                                       {QStringLiteral("modified"), QStringLiteral("no")}};
    const TrailParameters changedView{{QStringLiteral("document"), QStringLiteral("/datos/e.w8b")},
                                      {QStringLiteral("modified"), QStringLiteral("yes")}};
    const TrailParameters newView{{QStringLiteral("document"), QStringLiteral("Nuevo")},
                                  {QStringLiteral("modified"), QStringLiteral("yes")}};
    auto with = [](TrailParameters parameters, TrailParameters more) {
        parameters.insert(parameters.end(), more.begin(), more.end());
        return parameters;
    };
    const std::vector<Case> cases{
        {"archive.created", {{"schema", "1"}}, none, none, "Creó el archivo del laboratorio (esquema 1)."},
        {"account.created",
         {{"account", "admin"}, {"role", "administrator"}},
         none,
         none,
         "Creó la cuenta admin (administrador)."},
        {"account.created",
         {{"account", "ana"}, {"full_name", "Ana Pérez"}, {"role", "analyst"}},
         none,
         none,
         "Creó la cuenta ana, Ana Pérez (analista)."},
        {"account.locked",
         {{"account", "ana"}, {"failed_attempts", "5"}},
         none,
         none,
         "Se bloqueó la cuenta ana tras 5 contraseñas incorrectas seguidas."},
        {"account.unlocked", {{"account", "ana"}}, none, none, "Desbloqueó la cuenta ana."},
        {"account.password_reset", {{"account", "ana"}}, none, none, "Restableció la contraseña de la cuenta ana."},
        {"account.deactivated", {{"account", "ana"}}, none, none, "Desactivó la cuenta ana."},
        {"account.password_changed", {{"account", "ana"}}, none, none, "Cambió la contraseña de la cuenta ana."},
        {"session.signed_in", {{"workstation", "lab-3"}}, none, none, "Inició sesión en el puesto lab-3."},
        {"session.signed_out", {}, none, none, "Cerró la sesión."},
        {"session.refused",
         {{"account", "nadie"}, {"why", "unknown_account"}},
         none,
         none,
         "Se rechazó el inicio de sesión de nadie: la cuenta no existe."},
        {"session.refused",
         {{"account", "ana"}, {"why", "wrong_password"}},
         none,
         none,
         "Se rechazó el inicio de sesión de ana: contraseña incorrecta."},
        {"version.saved",
         {{"bytes", "1342"}, {"changes", "2"}, {"record", "ff"}, {"sha256", "ab"}, {"workstation", "lab-3"}},
         12,
         3,
         "Guardó la versión 3 del estudio 12 (2 cambios, 1342 bytes) en el puesto lab-3."},
        {"study.imported",
         {{"file", "/viejos/a.w8b"}, {"sha256", "ab"}},
         4,
         1,
         "Importó el archivo /viejos/a.w8b como versión 1 del estudio 4."},
        {"clock.went_back",
         {{"clock_utc", "2026-01-01T00:00:00.000Z"}, {"last_utc", "2026-02-01T00:00:00.000Z"}},
         none,
         none,
         "El reloj del puesto marcaba 2026-01-01T00:00:00.000Z, antes que la última entrada del registro "
         "(2026-02-01T00:00:00.000Z)."},
        {"study.opened", opened, 12, 3, "Abrió el archivo /datos/100% puro %1.w8b: versión 3 del estudio 12."},
        {"study.opened", opened, none, none,
         "Abrió el archivo /datos/100% puro %1.w8b, que no está en el archivo del laboratorio (SHA-256 ab12)."},
        {"results.shown", archivedView, 12, 3,
         "Vio los resultados de detección y cuantificación de la versión 3 del estudio 12."},
        {"report.shown", changedView, 12, 3, "Vio el informe de la versión 3 del estudio 12, con cambios sin guardar."},
        {"analysis.shown", newView, none, none, "Vio el análisis de validación de un estudio no archivado (Nuevo)."},
        {"study.printed", with(archivedView, {{"page", "general"}, {"layout", "laser"}}), 12, 3,
         "Imprimió la página «Información y Datos Generales» (Lasser) de la versión 3 del estudio 12."},
        {"study.printed", with(newView, {{"page", "results"}, {"layout", "deskjet"}}), none, none,
         "Imprimió la página «Límite de Detección y Cuantificación del Sistema» (Deskjet) de un estudio no "
         "archivado (Nuevo)."},
        {"study.printed", with(changedView, {{"page", "analysis"}, {"layout", "a4"}}), 12, 3,
         "Imprimió el análisis de validación (A4) de la versión 3 del estudio 12, con cambios sin guardar."},
        {"study.exported", with(archivedView, {{"format", "pdf"}, {"file", "/tmp/a.pdf"}, {"sha256", "ab"}}), 12, 3,
         "Exportó el análisis de validación en PDF al archivo /tmp/a.pdf de la versión 3 del estudio 12."},
        {"archive.settings_changed",
         {{"kind", "local"}, {"place", "/lab/archivo.sqlite"}, {"idle_minutes", "15"}, {"workstation", "lab-3"}},
         none,
         none,
         "Configuró el puesto lab-3 para usar el archivo local /lab/archivo.sqlite; la sesión se bloquea tras 15 "
         "minutos sin actividad."},
        {"archive.settings_changed",
         {{"kind", "server"},
          {"place", "la base de datos limdet del servidor db.lab"},
          {"idle_minutes", "5"},
          {"workstation", "lab-3"},
          {"previous_place", "/lab/archivo.sqlite"}},
         none,
         none,
         "Configuró el puesto lab-3 para usar el archivo del laboratorio en la base de datos limdet del servidor "
         "db.lab (antes: "
         "/lab/archivo.sqlite); la sesión se bloquea tras 5 minutos sin actividad."},
        {"version.viewed",
         {{"sha256", "ab"}},
         4,
         2,
         "Abrió en solo lectura la versión 2 del estudio 4 desde el archivo del laboratorio."},
        {"trail.exported",
         {{"entries", "3"}, {"file", "/r/registro.csv"}, {"format", "csv"}, {"sha256", "ab"}},
         4,
         none,
         "Exportó 3 entradas del registro de auditoría del estudio 4 en CSV al archivo /r/registro.csv."},
        {"trail.exported",
         {{"entries", "9"}, {"file", "/r/t.pdf"}, {"format", "pdf"}, {"sha256", "ab"}},
         none,
         none,
         "Exportó 9 entradas del registro de auditoría del archivo del laboratorio en PDF al archivo /r/t.pdf."},
        {"version.signed",
         {{"key", "ab12"},
          {"manifest", "cd"},
          {"meaning", "revisado"},
          {"program", "limdet 0.1"},
          {"results", "ef"},
          {"signature", "01"}},
         12,
         3,
         "Firmó la versión 3 del estudio 12 como «Revisado por» (clave ab12)."},
        {"signature.refused",
         {{"meaning", "aprobado"}, {"why", "author"}},
         12,
         3,
         "Se rechazó la firma «Aprobado por» de la versión 3 del estudio 12: quien guardó la versión no la revisa ni "
         "la aprueba."},
        {"signature.refused",
         {{"meaning", "realizado"}, {"why", "wrong_password"}},
         12,
         4,
         "Se rechazó la firma «Realizado por» de la versión 4 del estudio 12: contraseña incorrecta."},
        {"account.password_reset",
         {{"account", "ana"}, {"key", "ab12"}, {"public_key", "ff"}},
         none,
         none,
         "Restableció la contraseña de la cuenta ana. Nueva clave de firma ab12."},
        {"account.password_changed",
         {{"account", "ana"}, {"key", "ab12"}},
         none,
         none,
         "Cambió la contraseña de la cuenta ana. La clave de firma ab12 queda protegida con la contraseña nueva."},
        {"session.signed_in",
         {{"workstation", "lab-3"}, {"key", "ab12"}, {"public_key", "ff"}},
         none,
         none,
         "Inició sesión en el puesto lab-3. Nueva clave de firma ab12."},
        {"record.exported",
         {{"file", "/r/registro.json"}, {"sha256", "ab"}},
         12,
         3,
         "Exportó la versión 3 del estudio 12 con sus firmas al archivo /r/registro.json."},
        {"study.deleted", {{"why", "x"}}, none, none, "Acción desconocida: study.deleted (why=x)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action.toStdString() + " " + c.text.toStdString());
        EXPECT_EQ(trailActionText(c.action, serialiseParameters(c.parameters), c.study, c.version), c.text);
    }
    // Every action the program records has its own sentence.
    for (const RecordableAction& action : recordableActions())
        EXPECT_FALSE(trailActionText(action.code, QString()).startsWith(QStringLiteral("Acción desconocida")))
            << action.code.toStdString();
}
