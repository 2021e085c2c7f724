#include "archive/archive_uri.h"

#include "archive/archive_error.h"

#include <QCoreApplication>
#include <QUrl>

#include <pwd.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace limdet {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("Archive", text); }

// The address is not repeated: it holds the password.
ArchiveError passwordRefused()
{
    return ArchiveError(tr("La dirección del archivo del laboratorio lleva una contraseña: las contraseñas no se "
                           "escriben en la dirección ni en la línea de órdenes. La de la cuenta se lee de la entrada "
                           "estándar; la del servidor PostgreSQL, de ~/.pgpass."));
}

QString decoded(const QString& part) { return QUrl::fromPercentEncoding(part.toUtf8()); }

QString loginName()
{
    if (const passwd* entry = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace

bool isArchiveUri(const QString& text)
{
    return text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"));
}

ArchiveLocation archiveLocationFromText(const QString& text)
{
    if (!isArchiveUri(text))
        return ArchiveLocation::localFile(text);
    const auto bad = [&](const QString& why) {
        return ArchiveError(tr("La dirección %1 no es válida: %2.").arg(text, why));
    };
    QString rest = text.mid(text.indexOf(QLatin1String("://")) + 3);
    QString query;
    if (const int at = rest.indexOf(QLatin1Char('?')); at >= 0) {
        query = rest.mid(at + 1);
        rest.truncate(at);
    }
    QString path;
    if (const int at = rest.indexOf(QLatin1Char('/')); at >= 0) {
        path = rest.mid(at + 1);
        rest.truncate(at);
    }
    std::vector<std::pair<QString, QString>> parameters;
    if (!query.isEmpty())
        for (const QString& pair : query.split(QLatin1Char('&'))) {
            const int equals = pair.indexOf(QLatin1Char('='));
            parameters.emplace_back(decoded(pair.left(equals)), equals < 0 ? QString() : decoded(pair.mid(equals + 1)));
            if (parameters.back().first == QLatin1String("password"))
                throw passwordRefused();
        }
    QString user, host, port, database = decoded(path), tlsMode = QStringLiteral("prefer"), tlsCaFile;
    if (const int at = rest.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString userInfo = rest.left(at);
        if (userInfo.contains(QLatin1Char(':')))
            throw passwordRefused();
        user = decoded(userInfo);
        rest = rest.mid(at + 1);
    }
    if (rest.contains(QLatin1Char(',')))
        throw bad(tr("limdet se conecta a un solo servidor"));
    if (rest.startsWith(QLatin1Char('['))) {
        const int close = rest.indexOf(QLatin1Char(']'));
        if (close < 0)
            throw bad(tr("falta el corchete de cierre de la dirección IPv6"));
        host = rest.mid(1, close - 1);
        rest = rest.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':')))
            throw bad(tr("tras la dirección IPv6 solo puede ir el puerto"));
        port = rest.mid(1);
    } else if (const int colon = rest.indexOf(QLatin1Char(':')); colon >= 0) {
        host = decoded(rest.left(colon));
        port = rest.mid(colon + 1);
    } else {
        host = decoded(rest);
    }
    for (const auto& [name, value] : parameters) {
        if (name == QLatin1String("host"))
            host = value;
        else if (name == QLatin1String("port"))
            port = value;
        else if (name == QLatin1String("dbname"))
            database = value;
        else if (name == QLatin1String("user"))
            user = value;
        else if (name == QLatin1String("sslmode"))
            tlsMode = value;
        else if (name == QLatin1String("sslrootcert"))
            tlsCaFile = value;
        else
            throw bad(tr("limdet no conoce el parámetro «%1»").arg(name));
    }
    int portNumber = 5432;
    if (!port.isEmpty()) {
        bool number = false;
        portNumber = port.toInt(&number);
        if (!number || portNumber < 1 || portNumber > 65535 || port.startsWith(QLatin1Char('+')))
            throw bad(tr("el puerto «%1» no es un número de 1 a 65535").arg(port));
    }
    if (user.isEmpty())
        user = loginName();
    if (database.isEmpty())
        database = user;
    if (host.isEmpty())
        host = QStringLiteral("/var/run/postgresql");
    if (!tlsModes().contains(tlsMode))
        throw bad(tr("el modo TLS «%1» no es uno de estos: %2").arg(tlsMode, tlsModes().join(QStringLiteral(", "))));
    ArchiveLocation location = ArchiveLocation::server(host, portNumber, database, user);
    location.tlsMode = tlsMode;
    location.tlsCaFile = tlsCaFile;
    return location;
}

} // namespace limdet
