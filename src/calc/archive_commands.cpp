/*
 * Runs the archive commands of limdet-calc: it parses the arguments into one ArchiveOptions with
 * exactly one Command, then dispatches to one function per command. Passwords never come from
 * arguments; each command reads them from the PasswordReader, one line per call, in a fixed order.
 * Commands that change the archive go through Archive, and all but --init sign in first.
 * Verification and export open a plain reading connection without a session. Exit codes are 0 on
 * success, 1 when the work fails or finds damage, and 2 for unusable arguments or a missing
 * password line.
 */
#include "calc/archive_commands.h"

#include "calc/calc_cli.h"

#include "archive/archive.h"
#include "archive/archive_error.h"
#include "archive/archive_uri.h"
#include "archive/schema.h"
#include "archive/signed_record.h"
#include "archive/verification.h"
#include "core/analysis_json.h"
#include "core/errors.h"
#include "core/study_file.h"
#include "core/study_file_disk.h"
#include "record/version_report.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

#include <algorithm>
#include <filesystem>
#include <map>

namespace limdet {

namespace {

const std::string kProgram = "limdet-calc: ";

// None is only the value before parsing; a successful parse always stores one of the others.
enum class Command { None, Init, AddUser, ChangePassword, Import, Verify, Sign, VerifyRecord, ExportRecord };

// A string option is empty when not given, and parsing refuses empty values, so emptiness is how
// the checks tell a given option from an absent one.
struct ArchiveOptions {
    Command command = Command::None;
    std::string archive;
    std::string user;
    std::string admin;
    std::string newUser;
    std::string name;
    std::string role;
    std::string sign;         // STUDY:VERSION
    std::string meaning;      // realizado, revisado, aprobado
    std::string exportRecord; // STUDY:VERSION
    std::string output;
    bool json = false;
    std::vector<std::string> paths;
};

// STUDY:VERSION as two positive numbers.
std::optional<std::pair<qint64, qint64>> studyVersion(const std::string& text)
{
    // Only the first colon splits the text; a second colon leaves "2:3"-like text after it, which
    // toLongLong refuses.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    bool studyOk = false, versionOk = false;
    const qint64 study = QString::fromStdString(text.substr(0, colon)).toLongLong(&studyOk);
    const qint64 version = QString::fromStdString(text.substr(colon + 1)).toLongLong(&versionOk);
    // Both parts must be at least 1, and the last check refuses any character other than digits
    // and the colon, whatever toLongLong would accept. For example, "12:3" gives {12, 3}, while
    // "0:3" gives nullopt.
    if (!studyOk || !versionOk || study < 1 || version < 1 ||
        text.find_first_not_of("0123456789:") != std::string::npos)
        return std::nullopt;
    return std::pair{study, version};
}

// Why the arguments are refused; empty when they are usable.
struct Usage {
    // passwordArgument set with an empty problem means a password-like option was seen; the caller
    // reports that apart, without the usage text.
    std::string problem;
    bool passwordArgument = false;
};

bool namesPassword(const std::string& option)
{
    // Only the part before '=' is examined, lowercased, for any listed fragment. So "--Password=x"
    // and "--db-pwd" both match, as does any option that merely contains one of them, including
    // --change-password, which the caller exempts.
    std::string name = option.substr(0, option.find('='));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* word : {"password", "passwd", "contrase", "clave", "pwd"})
        if (name.find(word) != std::string::npos)
            return true;
    return false;
}

Usage parseArchiveArgs(const std::vector<std::string>& args, ArchiveOptions& options)
{
    // Options that take a value, and where it goes.
    const std::map<std::string, std::string ArchiveOptions::*> valued{
        {"--archive", &ArchiveOptions::archive},
        {"--user", &ArchiveOptions::user},
        {"--admin", &ArchiveOptions::admin},
        {"--add-user", &ArchiveOptions::newUser},
        {"--name", &ArchiveOptions::name},
        {"--role", &ArchiveOptions::role},
        {"--sign", &ArchiveOptions::sign},
        {"--meaning", &ArchiveOptions::meaning},
        {"--export-record", &ArchiveOptions::exportRecord},
        {"--output", &ArchiveOptions::output}};
    // The options that name the archive themselves.
    const std::map<std::string, Command> archiveCommands{{"--verify-archive", Command::Verify},
                                                         {"--verify-record", Command::VerifyRecord}};
    std::vector<Command> commands;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // --change-password takes no value: the passwords follow on standard input.
        if (arg.size() > 1 && arg[0] == '-' && namesPassword(arg) && arg != "--change-password")
            return {"", true};
        // The split is at the first '=', so "--name=A=B" gives option "--name" and value "A=B".
        // Arguments not starting with "--" are looked up whole.
        const std::size_t equals = arg.find('=');
        const std::string option = arg.rfind("--", 0) == 0 ? arg.substr(0, equals) : arg;
        const auto archiveCommand = archiveCommands.find(option);
        // --verify-archive and --verify-record take a value like a valued option but store it in
        // archive. Either one combined with --archive is refused by the given-once check.
        if (auto found = valued.find(option); found != valued.end() || archiveCommand != archiveCommands.end()) {
            std::string value;
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
            } else {
                // The next argument is taken as the value whatever it looks like, so "--user
                // --json" sets user to "--json".
                if (++i == args.size())
                    return {"falta el valor de " + option};
                value = args[i];
            }
            std::string& target = archiveCommand != archiveCommands.end() ? options.archive : options.*(found->second);
            // Empty values are refused just below, so a non-empty target can only come from an
            // earlier occurrence of the same option.
            if (!target.empty())
                return {option + " se da una sola vez"};
            if (value.empty())
                return {option + " necesita un valor"};
            target = value;
            // The commands that carry a value record their Command here; the valued options that
            // are not commands record none.
            if (archiveCommand != archiveCommands.end())
                commands.push_back(archiveCommand->second);
            if (option == "--add-user")
                commands.push_back(Command::AddUser);
            if (option == "--sign")
                commands.push_back(Command::Sign);
            if (option == "--export-record")
                commands.push_back(Command::ExportRecord);
        } else if (arg == "--init") {
            commands.push_back(Command::Init);
        } else if (arg == "--import") {
            commands.push_back(Command::Import);
        } else if (arg == "--change-password") {
            commands.push_back(Command::ChangePassword);
        } else if (arg == "--json") {
            if (options.json)
                return {"--json se da una sola vez"};
            options.json = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return {"opción desconocida " + arg};
        } else {
            options.paths.push_back(arg);
        }
    }
    // Exactly one command is required; for example, "--init --import" gives two and is refused.
    if (commands.size() != 1)
        return {commands.empty() ? "falta la orden (--init, --add-user, --change-password, --import, --sign, "
                                   "--export-record, --verify-archive o --verify-record)"
                                 : "se da una sola orden por vez"};
    options.command = commands.front();
    // Checks every valued option against the command's list: each listed option must be given and
    // each other option must be absent. It compares member addresses, so the list must point into
    // this same options. The map is walked in key order, so the first offender alphabetically is
    // reported: --init with --user and without --name reports "falta --name", because "--name"
    // sorts before "--user".
    const auto only = [&](std::initializer_list<const std::string*> allowed) -> std::string {
        for (const auto& [option, member] : valued) {
            const std::string& value = options.*member;
            const bool given = !value.empty();
            const bool wanted = std::find(allowed.begin(), allowed.end(), &value) != allowed.end();
            if (given != wanted)
                return given ? option + " no corresponde a esta orden" : "falta " + option;
        }
        return {};
    };
    std::string problem;
    switch (options.command) {
    case Command::Init:
        problem = only({&options.archive, &options.admin, &options.name});
        break;
    case Command::AddUser:
        problem = only({&options.archive, &options.user, &options.newUser, &options.name, &options.role});
        // The role is checked only once the options themselves fit, so at most one problem is
        // reported.
        if (problem.empty() && options.role != "analyst" && options.role != "reviewer" &&
            options.role != "administrator")
            problem = "--role es analyst, reviewer o administrator";
        break;
    case Command::ChangePassword:
        problem = only({&options.archive, &options.user});
        break;
    case Command::Import:
        problem = only({&options.archive, &options.user});
        if (problem.empty() && options.paths.empty())
            problem = "falta el archivo o la carpeta que importar";
        break;
    case Command::Verify:
        problem = only({&options.archive});
        break;
    case Command::Sign:
        problem = only({&options.archive, &options.user, &options.sign, &options.meaning});
        // The meaning is checked before the --sign format, so when both are wrong only the meaning
        // is named.
        if (problem.empty() && !signatureMeaningFromCode(QString::fromStdString(options.meaning)))
            problem = "--meaning es realizado, revisado o aprobado";
        if (problem.empty() && !studyVersion(options.sign))
            problem = "--sign lleva ESTUDIO:VERSIÓN, dos números (por ejemplo 12:3)";
        break;
    case Command::ExportRecord:
        problem = only({&options.archive, &options.exportRecord, &options.output});
        if (problem.empty() && !studyVersion(options.exportRecord))
            problem = "--export-record lleva ESTUDIO:VERSIÓN, dos números (por ejemplo 12:3)";
        break;
    case Command::VerifyRecord:
        problem = only({&options.archive});
        // An archive and the version, or a bundle alone.
        if (problem.empty() && options.paths.size() > 1)
            problem = "sobra el argumento " + options.paths[1];
        if (problem.empty() && options.paths.size() == 1 && !studyVersion(options.paths.front()))
            problem = "la versión se da como ESTUDIO:VERSIÓN, dos números (por ejemplo 12:3)";
        break;
    case Command::None:
        break;
    }
    // Only --import and --verify-record accept bare arguments; any other command refuses the first
    // one.
    if (problem.empty() && options.command != Command::Import && options.command != Command::VerifyRecord &&
        !options.paths.empty())
        problem = "sobra el argumento " + options.paths.front();
    if (problem.empty() && options.json && options.command != Command::Import && options.command != Command::Verify &&
        options.command != Command::VerifyRecord)
        problem = "--json solo va con --import, --verify-archive y --verify-record";
    return {problem};
}

QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }
std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

// A run's failure with its message for standard error.
struct Refusal {
    std::string message;
};

// Each call consumes one line from the reader, so the order of calls fixes whose password each
// line is. A missing line becomes a Refusal, which runArchiveCommand turns into exit 2.
QString readPassword(const PasswordReader& passwords, const std::string& whose)
{
    const auto line = passwords("Contraseña de " + whose + ": ");
    if (!line)
        throw Refusal{"falta la contraseña de " + whose + " en la entrada estándar (una contraseña por línea)."};
    return fromUtf8(*line);
}

// The archive with the account of --user signed in with the first password
// line (kept in `password` when asked for).
std::unique_ptr<Archive> openSignedIn(const ArchiveOptions& options, const PasswordReader& passwords,
                                      QString* passwordRead = nullptr)
{
    // The password is read before the archive is opened, so the first input line always belongs to
    // --user.
    const QString password = readPassword(passwords, options.user);
    if (passwordRead)
        *passwordRead = password;
    auto archive = Archive::open(archiveLocationFromText(fromUtf8(options.archive)));
    archive->signIn(fromUtf8(options.user), password);
    return archive;
}

// The archive as messages name it: a URI that holds a password is not repeated.
std::string shownArchive(const std::string& text)
{
    const QString archive = fromUtf8(text);
    if (!isArchiveUri(archive))
        return text;
    try {
        archiveLocationFromText(archive);
    } catch (const ArchiveError&) {
        return utf8(archive.left(archive.indexOf(QLatin1Char(':')))) + "://…";
    }
    return text;
}

std::string roleInSpanish(const std::string& code)
{
    // Any code other than the two named yields "analista"; it is only called after parsing has
    // restricted the role to three codes.
    return code == "administrator" ? "administrador" : code == "reviewer" ? "revisor" : "analista";
}

int initArchive(const ArchiveOptions& options, const PasswordReader& passwords, std::ostream& out)
{
    // --init reads a single line, the new administrator's password, and opens no session.
    const QString password = readPassword(passwords, options.admin);
    Archive::create(archiveLocationFromText(fromUtf8(options.archive)), fromUtf8(options.admin), fromUtf8(options.name),
                    password);
    out << "Archivo del laboratorio creado en " << options.archive << "; administrador: " << options.admin << ".\n";
    return 0;
}

int addUser(const ArchiveOptions& options, const PasswordReader& passwords, std::ostream& out)
{
    // The first line signs in --user, and the second is the new account's initial password.
    auto archive = openSignedIn(options, passwords);
    const QString initial = readPassword(passwords, options.newUser);
    // The dereference relies on parsing having limited --role to analyst, reviewer or
    // administrator.
    archive->createAccount(fromUtf8(options.newUser), fromUtf8(options.name), *roleFromCode(fromUtf8(options.role)),
                           initial);
    archive->signOut();
    out << "Cuenta " << options.newUser << " creada (" << roleInSpanish(options.role)
        << "); cambiará su contraseña al iniciar la sesión.\n";
    return 0;
}

int changePassword(const ArchiveOptions& options, const PasswordReader& passwords, std::ostream& out)
{
    QString current;
    // The current password is kept because changeOwnPassword needs it alongside the new one, which
    // is read from the second line.
    auto archive = openSignedIn(options, passwords, &current);
    archive->changeOwnPassword(current, readPassword(passwords, options.user + " (nueva)"));
    archive->signOut();
    out << "Contraseña de " << options.user << " cambiada.\n";
    return 0;
}

// The study files a path stands for: a file itself, a folder's .w8b files
// and those of its subfolders, in name order.
std::vector<std::string> studyFiles(const std::string& path)
{
    std::error_code error;
    // Anything that is not a directory, including a path that does not exist or cannot be checked,
    // is returned as itself. Its read then fails and is reported per file.
    if (!std::filesystem::is_directory(path, error))
        return {path};
    std::vector<std::string> files;
    for (auto it = std::filesystem::recursive_directory_iterator(
             path, std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // The extension is compared lowercased, so "A.W8B" counts as a study file.
        std::string extension = it->path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (extension == ".w8b" && it->is_regular_file(error))
            files.push_back(it->path().string());
    }
    // Sorting is by the full path string, so files come in path order across subfolders.
    std::sort(files.begin(), files.end());
    return files;
}

// Why the bytes are not a study the program can open; empty when they are.
std::string studyProblem(const std::string& bytes, const std::string& path)
{
    try {
        // Only whether construction throws matters; the view is discarded at once.
        const StudyFileView study(bytes, path);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

std::string refusalOfFile(const std::exception& e)
{
    // File access failures get their own message through fileAccessMessage; every other exception
    // uses its what() text.
    if (const auto* access = dynamic_cast<const FileAccessError*>(&e))
        return errorBoxText(fileAccessMessage(access->error()));
    return errorBoxText(e.what());
}

// Files are written to the archive in batches of one transaction each:
// the lines of a batch are printed once it is committed.
constexpr std::size_t kBatchFiles = 2000;
// Thresholds are checked after a file is added, so a batch can exceed 32 MiB by its last file. For
// example, 30 MiB followed by an 8 MiB file commits a 38 MiB batch.
constexpr std::size_t kBatchBytes = 32 * 1024 * 1024;

int importFiles(const ArchiveOptions& options, const PasswordReader& passwords, std::ostream& out, std::ostream& err)
{
    auto archive = openSignedIn(options, passwords);
    int exitCode = 0;
    // The same known object is passed to the check call and to every batch's importStudies call.
    ArchivedContents known;
    // Whether the account may save studies at all, asked before any file
    // is read: nothing to import, the same checks.
    archive->importStudies({}, known);
    std::vector<std::string> names;
    std::vector<ImportSource> batch;
    std::size_t batchBytes = 0;
    // Pairs imported[i] with names[i] by index, so results are taken in batch order. An
    // ArchiveError marks every file of the batch as not imported and sets exit 1, and the run goes
    // on with the next batch. Other exceptions leave the lambda and the run.
    const auto commit = [&] {
        if (batch.empty())
            return;
        try {
            const std::vector<ImportedStudy> imported = archive->importStudies(batch, known);
            for (std::size_t i = 0; i < imported.size(); ++i) {
                const ImportedStudy& study = imported[i];
                if (options.json)
                    out << "{\"file\": " << jsonString(names[i]) << ", \"study\": " << study.study
                        << ", \"version\": " << study.number
                        << (study.alreadyArchived ? ", \"alreadyArchived\": true" : "") << "}\n";
                else
                    out << names[i] << ": estudio " << study.study << ", versión " << study.number << '\n';
                // An already archived study still gets its line on out, plus a note on err; the
                // exit code is unchanged.
                if (study.alreadyArchived) {
                    // Flushing out before writing to err keeps the two streams in order when both
                    // go to one terminal.
                    out.flush();
                    err << kProgram << names[i]
                        << ": ya estaba en el archivo del laboratorio con los mismos bytes; no se añadió de nuevo.\n";
                }
            }
        } catch (const ArchiveError& error) {
            exitCode = 1;
            out.flush();
            for (const std::string& name : names)
                err << kProgram << name << ": no se importó: " << utf8(error.message()) << '\n';
        }
        out.flush();
        err.flush();
        // All three are reset after either outcome, so the next batch starts empty.
        names.clear();
        batch.clear();
        batchBytes = 0;
    };
    // One buffer is reused for every file; readStudyFileBytes refills it each time.
    std::string bytes;
    for (const std::string& path : options.paths) {
        const std::vector<std::string> files = studyFiles(path);
        // An empty list can only come from a folder, since anything else yields itself. It sets
        // exit 1, but the remaining paths are still processed.
        if (files.empty()) {
            exitCode = 1;
            err << kProgram << path << ": la carpeta no contiene archivos de estudio (.w8b).\n";
        }
        for (const std::string& file : files) {
            std::string problem;
            try {
                readStudyFileBytes(file, bytes);
                // An empty file is refused before it is parsed.
                if (bytes.empty())
                    problem = "El archivo está vacío; no es un estudio.";
                else if (const std::string reading = studyProblem(bytes, file); !reading.empty())
                    problem = "No es un estudio que limdet pueda abrir: " + errorBoxText(reading);
            } catch (const std::exception& e) {
                problem = refusalOfFile(e);
            }
            // A refused file sets exit 1 and is skipped, and the run continues with the next file.
            if (!problem.empty()) {
                exitCode = 1;
                out.flush();
                err << kProgram << file << ": " << problem << " No se importó.\n";
                err.flush();
                continue;
            }
            names.push_back(file);
            // The archive receives the absolute path, decoded with the local 8-bit encoding, while
            // messages use the name as found.
            batch.push_back({QFileInfo(QString::fromLocal8Bit(file.c_str())).absoluteFilePath(),
                             QByteArray(bytes.data(), static_cast<int>(bytes.size()))});
            batchBytes += bytes.size();
            if (batch.size() >= kBatchFiles || batchBytes >= kBatchBytes)
                commit();
        }
    }
    // Commits the last partial batch; an empty batch returns at once.
    commit();
    archive->signOut();
    return exitCode;
}

// A plain connection to an existing archive for reading: no sign-in, no
// upgrade of its schema.
std::unique_ptr<ArchiveConnection> readingConnection(const ArchiveOptions& options)
{
    const ArchiveLocation location = archiveLocationFromText(fromUtf8(options.archive));
    // Mode::Existing plus the trail table check refuse a database that is not a limdet archive
    // before anything is read from it.
    auto connection = std::make_unique<ArchiveConnection>(location, ArchiveConnection::Mode::Existing);
    if (!connection->database().tables().contains(QStringLiteral("trail")))
        throw ArchiveError(
            QStringLiteral("%1 no es un archivo del laboratorio de limdet.").arg(location.description()));
    return connection;
}

int verify(const ArchiveOptions& options, std::ostream& out)
{
    // The connection is a temporary that lives until the end of this statement, after
    // verifyArchive has returned.
    const ArchiveVerdict verdict = verifyArchive(readingConnection(options)->database());
    if (!options.json) {
        out << utf8(verdict.text()) << '\n';
        return verdict.intact ? 0 : 1;
    }
    // headHash is always present. brokenEntry, brokenStudy and brokenVersion appear only when the
    // archive is not intact and the value is set, and problem appears whenever it is not intact.
    out << "{\"intact\": " << (verdict.intact ? "true" : "false") << ", \"entriesChecked\": " << verdict.entriesChecked
        << ", \"versionsChecked\": " << verdict.versionsChecked
        << ", \"headHash\": " << jsonString(utf8(verdict.headHash));
    if (!verdict.intact) {
        if (verdict.brokenEntry)
            out << ", \"brokenEntry\": " << *verdict.brokenEntry;
        if (verdict.brokenVersion)
            out << ", \"brokenStudy\": " << verdict.brokenVersion->first
                << ", \"brokenVersion\": " << verdict.brokenVersion->second;
        out << ", \"problem\": " << jsonString(utf8(verdict.problem));
    }
    out << "}\n";
    return verdict.intact ? 0 : 1;
}

int signVersion(const ArchiveOptions& options, const PasswordReader& passwords, std::ostream& out)
{
    // One password line: it opens the session and signs.
    QString password;
    auto archive = openSignedIn(options, passwords, &password);
    // Parsing already refused a --sign that studyVersion rejects, so the optional holds a value
    // here.
    const auto [study, version] = *studyVersion(options.sign);
    const VersionSignature signature =
        archive->sign(study, version, *signatureMeaningFromCode(fromUtf8(options.meaning)), password);
    // Signs out only when a session is still open after signing.
    if (archive->currentUser())
        archive->signOut();
    out << "Versión " << version << " del estudio " << study
        << " firmada: " << utf8(signatureMeaningText(signature.meaning)) << ' ' << utf8(signature.fullName) << " ("
        << utf8(signature.userId) << "), " << utf8(signature.signedUtc) << ".\n";
    return 0;
}

int exportRecord(const ArchiveOptions& options, std::ostream& out, std::ostream& err)
{
    const auto connection = readingConnection(options);
    const auto [study, version] = *studyVersion(options.exportRecord);
    const VersionRecord record = readVersionRecord(connection->database(), study, version);
    // The same moment stamps both the report and the bundle. The bundle time is written in UTC
    // with milliseconds and a trailing Z.
    const QDateTime now = QDateTime::currentDateTime();
    // The report made from the version's bytes, as the program's "Exportar
    // registro…" makes it; a version that gives none still has its record.
    QByteArray reportPdf;
    try {
        reportPdf = versionReportPdf(record, QStringLiteral("limdet-calc (sin sesión)"), now);
    } catch (const ArchiveError& error) {
        err << kProgram << shownArchive(options.archive) << ": " << utf8(error.message())
            << " El registro se exporta sin el informe en PDF.\n";
    }
    writeRecordBundle(
        fromUtf8(options.output),
        recordBundle(record, reportPdf, now.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))));
    out << "Registro de la versión " << version << " del estudio " << study << " exportado a " << options.output << " ("
        << record.signatures.size() << (record.signatures.size() == 1 ? " firma" : " firmas") << ").\n";
    return 0;
}

int verifyRecord(const ArchiveOptions& options, std::ostream& out)
{
    RecordVerdict verdict;
    // In this case archive holds the bundle's file path, which is read whole.
    if (options.paths.empty()) {
        // A bundle.
        QFile file(fromUtf8(options.archive));
        if (!file.open(QIODevice::ReadOnly))
            throw ArchiveError(QStringLiteral("No se pudo leer %1: %2.").arg(file.fileName(), file.errorString()));
        verdict = verifyVersionRecord(readRecordBundle(file.readAll()).record);
    } else {
        const auto connection = readingConnection(options);
        const auto [study, version] = *studyVersion(options.paths.front());
        verdict = verifyVersionRecord(readVersionRecord(connection->database(), study, version));
        // The whole archive's chain, as --verify-archive walks it.
        const ArchiveVerdict chain = verifyArchive(connection->database());
        verdict.entriesChecked = chain.entriesChecked;
        if (!chain.intact)
            verdict.problems << QStringLiteral("el archivo del laboratorio no está íntegro: %1").arg(chain.problem);
    }
    if (options.json)
        out << verdict.json().toStdString() << '\n';
    else
        out << utf8(verdict.text()) << '\n';
    return verdict.valid() ? 0 : 1;
}

} // namespace

std::string archiveUsage()
{
    return "Uso del archivo del laboratorio (ARCHIVO: un archivo SQLite o una dirección\n"
           "postgresql://usuario@servidor:puerto/base, la carpeta del socket como ?host=/carpeta):\n"
           "  limdet-calc --archive ARCHIVO --init --admin ID --name \"NOMBRE COMPLETO\"\n"
           "  limdet-calc --archive ARCHIVO --user ID --add-user ID2 --name \"NOMBRE COMPLETO\"\n"
           "              --role analyst|reviewer|administrator\n"
           "  limdet-calc --archive ARCHIVO --user ID --change-password\n"
           "  limdet-calc --archive ARCHIVO --user ID --import [--json] ARCHIVO.w8b|CARPETA...\n"
           "  limdet-calc --archive ARCHIVO --user ID --sign ESTUDIO:VERSIÓN\n"
           "              --meaning realizado|revisado|aprobado\n"
           "  limdet-calc --archive ARCHIVO --export-record ESTUDIO:VERSIÓN --output REGISTRO\n"
           "  limdet-calc --verify-archive ARCHIVO [--json]\n"
           "  limdet-calc --verify-record ARCHIVO ESTUDIO:VERSIÓN [--json]\n"
           "  limdet-calc --verify-record REGISTRO [--json]\n"
           "Las contraseñas se leen de la entrada estándar, una por línea (sin eco en un\n"
           "terminal), nunca de los argumentos: --init la del administrador nuevo;\n"
           "--add-user la del administrador y luego la inicial de la cuenta nueva;\n"
           "--change-password la actual de ID y luego la nueva; --import y --sign la de la\n"
           "cuenta ID (--sign la pide cada vez: inicia la sesión y firma con ella).\n"
           "--verify-record recalcula los resultados de la versión, comprueba su SHA-256,\n"
           "cada firma con la clave pública del firmante y la cadena del registro de\n"
           "auditoría (del archivo, o las entradas que lleva el REGISTRO exportado); sale\n"
           "con 0 solo si todo es correcto. --export-record y --verify-record no inician\n"
           "sesión.\n";
}

int runArchiveCommand(const std::vector<std::string>& args, const PasswordReader& passwords, std::ostream& out,
                      std::ostream& err)
{
    // --help or -h anywhere wins before parsing, even alongside other errors.
    if (std::find_if(args.begin(), args.end(), [](const std::string& arg) { return arg == "--help" || arg == "-h"; }) !=
        args.end()) {
        out << archiveUsage();
        out.flush();
        // Exit 0 only if out is still good after flushing; otherwise outputLost reports it.
        return out ? 0 : outputLost(err);
    }
    ArchiveOptions options;
    const Usage usage = parseArchiveArgs(args, options);
    if (usage.passwordArgument) {
        // The offending argument is not echoed, only the rule.
        err << kProgram << "las contraseñas no se dan como argumento: se leen de la entrada estándar, una por línea.\n";
        return 2;
    }
    if (!usage.problem.empty()) {
        err << kProgram << usage.problem << ".\n" << archiveUsage();
        return 2;
    }
    try {
        // Every command's --archive text is checked here, so a malformed location gives exit 2
        // before any password is read.
        archiveLocationFromText(fromUtf8(options.archive));
    } catch (const ArchiveError& error) {
        err << kProgram << shownArchive(options.archive) << ": " << utf8(error.message()) << '\n';
        return 2;
    }
    // The initial 1 would remain only for None, which a successful parse never leaves.
    int exitCode = 1;
    try {
        switch (options.command) {
        case Command::Init:
            exitCode = initArchive(options, passwords, out);
            break;
        case Command::AddUser:
            exitCode = addUser(options, passwords, out);
            break;
        case Command::ChangePassword:
            exitCode = changePassword(options, passwords, out);
            break;
        case Command::Import:
            exitCode = importFiles(options, passwords, out, err);
            break;
        case Command::Verify:
            exitCode = verify(options, out);
            break;
        case Command::Sign:
            exitCode = signVersion(options, passwords, out);
            break;
        case Command::ExportRecord:
            exitCode = exportRecord(options, out, err);
            break;
        case Command::VerifyRecord:
            exitCode = verifyRecord(options, out);
            break;
        case Command::None:
            break;
        }
    } catch (const Refusal& refusal) {
        err << kProgram << refusal.message << '\n';
        return 2;
    } catch (const ArchiveError& error) {
        out.flush();
        err << kProgram << shownArchive(options.archive) << ": " << utf8(error.message()) << '\n';
        return 1;
    }
    out.flush();
    return out ? exitCode : outputLost(err);
}

} // namespace limdet
