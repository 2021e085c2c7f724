#!/bin/sh
# A throwaway PostgreSQL server for the archive tests, in one folder:
#   postgres_server.sh start FOLDER [PORT]
#                                     initdb there and start it, listening on
#                                     a Unix socket in FOLDER only (no TCP port;
#                                     PORT names the socket, 5432 if not given)
#   postgres_server.sh stop FOLDER    stop it and remove FOLDER
#   postgres_server.sh start-tls FOLDER PORT
#                                     as start, and also on 127.0.0.1:PORT over
#                                     TCP, where only TLS connections are let in
#                                     (a self-signed certificate, FOLDER/server.crt)
#   postgres_server.sh halt FOLDER    stop the server, keeping FOLDER (a server
#                                     that went away)
#   postgres_server.sh resume FOLDER  start a halted server again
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

launch() {
    as_server "$bindir/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -o "$(cat "$folder/options")" start \
        >/dev/null || { cat "$folder/server.log" >&2; exit 1; }
}

case $action in
start | start-tls)
    stop
    mkdir -p "$folder"
    chmod 700 "$folder"
    [ "$(id -u)" -eq 0 ] && chown nobody "$folder"
    as_server "$bindir/initdb" -D "$folder/data" -U limdet -A trust -E UTF8 --locale=C.UTF-8 >"$folder/initdb.log" 2>&1 ||
        { cat "$folder/initdb.log" >&2; exit 1; }
    options="-c listen_addresses='' -c unix_socket_directories='$folder' -c fsync=off -c max_connections=100"
    # A port of its own names the socket (and the TCP port with TLS).
    [ -n "${3:-}" ] && options="$options -c port=$3"
    if [ "$action" = start-tls ]; then
        openssl req -new -x509 -days 2 -nodes -subj /CN=127.0.0.1 -keyout "$folder/data/server.key" \
            -out "$folder/data/server.crt" >"$folder/openssl.log" 2>&1 || { cat "$folder/openssl.log" >&2; exit 1; }
        cp "$folder/data/server.crt" "$folder/server.crt"
        chmod 600 "$folder/data/server.key"
        [ "$(id -u)" -eq 0 ] && chown nobody "$folder/data/server.key" "$folder/data/server.crt"
        # The socket as before; over TCP, TLS or nothing.
        printf 'local all all trust\nhostssl all all 127.0.0.1/32 trust\n' >"$folder/data/pg_hba.conf"
        options="$options -c listen_addresses='127.0.0.1' -c ssl=on"
    fi
    printf '%s' "$options" >"$folder/options"
    launch
    # The tests connect as root or their own user through the socket.
    chmod 755 "$folder"
    ;;
stop)
    stop
    ;;
halt)
    as_server "$bindir/pg_ctl" -D "$folder/data" -m fast -w stop >/dev/null
    ;;
resume)
    launch
    ;;
*)
    echo "postgres_server.sh start|start-tls|stop|halt|resume FOLDER [PORT]" >&2
    exit 2
    ;;
esac
