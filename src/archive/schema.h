// The archive's tables, made and upgraded by numbered migrations. The
// schema_version table holds one row a migration applied; migration 1 makes
// everything of the first schema, migration 2 the index of the versions by
// their SHA-256. The same migrations serve SQLite and
// PostgreSQL: only the words of SqlDialect differ.
#pragma once

#include "archive/archive_location.h"

namespace limdet {

// The newest schema this program knows.
int currentSchemaVersion();

// Makes every table of the newest schema (or of the schema `upTo`) in an
// empty database, inside the caller's transaction. Throws ArchiveError when
// the database already holds tables, SqlFailure when the database refuses a
// statement.
void createSchema(ArchiveConnection& connection, const QString& utcNow, int upTo = currentSchemaVersion());

// The schema of an existing archive brought up to the newest one; refused
// when the database is not an archive or its schema is newer than this
// program's. Each migration is a transaction of its own. Returns the schema
// version found before upgrading.
int upgradeSchema(ArchiveConnection& connection, const QString& utcNow);

} // namespace limdet
