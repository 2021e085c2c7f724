// An archive named in one text, as limdet-calc takes it: a PostgreSQL
// connection URI (postgresql://user@host:port/database, the Unix socket's
// folder as ?host=/folder) or else the path of a SQLite file.
#pragma once

#include "archive/archive_location.h"

#include <QString>

namespace limdet {

// Whether the text is a connection URI (postgresql:// or postgres://).
bool isArchiveUri(const QString& text);

// The location the text names. A URI's user, host, port and database are
// percent-decoded; what it leaves out takes libpq's defaults (the login
// name as user and database, the Unix socket in /var/run/postgresql, port
// 5432, TLS mode prefer). sslmode (one of tlsModes()) and sslrootcert
// choose TLS as libpq does. A URI that carries a password, names several
// hosts or a parameter other than host, port, dbname, user, sslmode and
// sslrootcert is refused with ArchiveError: passwords never travel on a
// command line.
ArchiveLocation archiveLocationFromText(const QString& text);

} // namespace limdet
