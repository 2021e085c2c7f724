#!/bin/sh
# A throwaway PostgreSQL server for the archive tests, in one folder:
#   postgres_server.sh start FOLDER   initdb there and start it, listening on
#                                     a Unix socket in FOLDER only (no TCP port)
#   postgres_server.sh stop FOLDER    stop it and remove FOLDER
# The server never runs as root: under root it runs as "nobody", which owns
# the folder. Its superuser role is "limdet", trusted on the socket alone.
set -eu
action=$1
folder=$2

bindir=""
for dir in /usr/lib/postgresql/*/bin; do
    [ -x "$dir/pg_ctl" ] && bindir=$dir
done
if [ -z "$bindir" ]; then
    echo "postgres_server.sh: PostgreSQL no está instalado (paquete postgresql)" >&2
    exit 1
fi

# Run from the server's folder: the folder the tests run in may be closed to
# "nobody" (a clone under /root), and PostgreSQL's programs need their own.
as_server() {
    if [ "$(id -u)" -eq 0 ]; then
        (cd "$folder" 2>/dev/null || cd /; runuser -u nobody -- "$@")
    else
        "$@"
    fi
}

stop() {
    if [ -f "$folder/data/postmaster.pid" ]; then
        as_server "$bindir/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$folder"
}

case $action in
start)
    stop
    mkdir -p "$folder"
    chmod 700 "$folder"
    [ "$(id -u)" -eq 0 ] && chown nobody "$folder"
    as_server "$bindir/initdb" -D "$folder/data" -U limdet -A trust -E UTF8 --locale=C.UTF-8 >"$folder/initdb.log" 2>&1 ||
        { cat "$folder/initdb.log" >&2; exit 1; }
    as_server "$bindir/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w \
        -o "-c listen_addresses='' -c unix_socket_directories='$folder' -c fsync=off -c max_connections=100" start \
        >/dev/null || { cat "$folder/server.log" >&2; exit 1; }
    # The tests connect as root or their own user through the socket.
    chmod 755 "$folder"
    ;;
stop)
    stop
    ;;
*)
    echo "postgres_server.sh start|stop FOLDER" >&2
    exit 2
    ;;
esac
