-- The privileges of limdet's lab archive on PostgreSQL.
--
-- The database administrator runs this once the archive has been created
-- (limdet creates the tables as the role that will own them) and again
-- after each upgrade of its schema, as that owner or a superuser:
--
--     psql -v ON_ERROR_STOP=1 -d ARCHIVE_DATABASE -f postgresql_privileges.sql
--     psql -d ARCHIVE_DATABASE -c '\password limdet_app'
--
-- limdet then connects as limdet_app, which may read everything and add
-- rows, but never change nor remove what is recorded: the trail, the
-- versions and their changes, the studies, the accounts, the signatures and
-- the public keys. Of an account it
-- may change only the password and the sign-in flags (active, locked, failed
-- attempts, must change the password). The archive's triggers refuse the same
-- changes to every role, the owner's too; the SHA-256 chain shows what a role
-- able to drop them would change.

DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'limdet_app') THEN
        CREATE ROLE limdet_app LOGIN;
    END IF;
END
$$;

REVOKE ALL ON ALL TABLES IN SCHEMA public FROM PUBLIC, limdet_app;
REVOKE ALL ON ALL SEQUENCES IN SCHEMA public FROM PUBLIC, limdet_app;
REVOKE CREATE ON SCHEMA public FROM PUBLIC;
GRANT USAGE ON SCHEMA public TO limdet_app;

GRANT SELECT ON schema_version TO limdet_app;
GRANT SELECT, INSERT ON accounts, studies, versions, version_changes, trail TO limdet_app;
GRANT UPDATE (password_hash, active, locked, failed_attempts, must_change_password) ON accounts TO limdet_app;
-- The catalogue's summary of each study is derived from the versions and
-- brought up to date with each one saved (schema 3).
GRANT SELECT, INSERT, UPDATE ON study_summaries TO limdet_app;
-- Electronic signatures (schema 4): the accounts' public keys and sealed
-- secret keys, and the signatures of versions. Of a key the program may
-- only seal the secret again under a new password and mark it superseded;
-- a signature is never changed nor removed.
GRANT SELECT, INSERT ON signing_keys, signatures TO limdet_app;
GRANT UPDATE (sealed_secret, seal_salt, seal_nonce, seal_opslimit, seal_memlimit, superseded_utc) ON signing_keys TO limdet_app;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO limdet_app;
