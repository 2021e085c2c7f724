#!/usr/bin/env bash
# limdet-calc's archive commands against their speed goals, on a SQLite
# archive in a folder of the build's disk, each command pinned to one core
# (taskset -c 0):
#   --import       of COUNT maximal studies (10 blanks, 10 levels of 10
#                  replicates) from one folder, into a new archive: studies a
#                  second, goal 1,000 or more;
#   --verify-archive  of that archive (two entries a study: its version and
#                  its import): trail entries a second, goal 200,000 or more.
# Each measure is the median of ROUNDS runs (default 3) of the whole
# command, start-up, sign-in (Argon2id) and the last write included; the
# wall time and the CPU time (user and system) are both shown, the goal is
# judged on the wall time.
#
#   bench/archive_cli.sh [COUNT]     (default 10000)
#   bench/run archive                the same
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-10000}
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" libqt6sql6-sqlite libsodium-dev

ROUNDS=${ROUNDS:-3}
BENCH_BUILD_DIR=${BENCH_BUILD_DIR:-build-release}
cmake -S . -B "$BENCH_BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DLIMDET_BUILD_TESTS=OFF >/dev/null
cmake --build "$BENCH_BUILD_DIR" -j"$(nproc)" --target limdet-calc >/dev/null
calc="$PWD/$BENCH_BUILD_DIR/src/calc/limdet-calc"

work=$(mktemp -d -p "$BENCH_BUILD_DIR" archive_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
python3 bench/make_studies.py "$count" "$work/studies"

# "WALL CPU" of one command in microseconds; standard input from a file.
times_us() {
    local input=$1
    shift
    python3 -c '
import resource, subprocess, sys, time
before = resource.getrusage(resource.RUSAGE_CHILDREN)
start = time.perf_counter()
with open(sys.argv[1], "rb") as stdin:
    done = subprocess.run(sys.argv[2:], stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
wall = time.perf_counter() - start
after = resource.getrusage(resource.RUSAGE_CHILDREN)
cpu = after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime
print(round(wall * 1e6), round(cpu * 1e6))
sys.exit(done.returncode)' "$input" taskset -c 0 "$@" || { echo "falló: $*" >&2; exit 1; }
}
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# A new archive with an analyst "ana" who has changed her first password.
new_archive() {
    local archive=$1
    rm -f "$archive"
    echo 'clave-del-admin' | "$calc" --archive "$archive" --init --admin admin --name Administradora >/dev/null
    printf 'clave-del-admin\ninicial-123\n' |
        "$calc" --archive "$archive" --user admin --add-user ana --name 'Ana Pérez' --role analyst >/dev/null
    printf 'inicial-123\nclave-de-ana\n' | "$calc" --archive "$archive" --user ana --change-password >/dev/null
}

# report NAME UNITS AMOUNT GOAL WALLS -- CPUS: the rates of the medians.
report() {
    local name=$1 units=$2 amount=$3 goal=$4
    shift 4
    local walls=() cpus=()
    while [ "$1" != "--" ]; do walls+=("$1"); shift; done
    shift
    cpus=("$@")
    awk -v n="$name" -v u="$units" -v a="$amount" -v g="$goal" -v w="$(median "${walls[@]}")" \
        -v c="$(median "${cpus[@]}")" 'BEGIN {
        rw = a / (w / 1e6); rc = a / (c / 1e6)
        printf "%s\n", n
        printf "    tiempo de pared %9.1f ms   %10.0f %s/s   (mínimo %s)  %s\n", w / 1000, rw, u, g, (rw >= g ? "cumple" : "NO CUMPLE")
        printf "    tiempo de CPU   %9.1f ms   %10.0f %s/s\n", c / 1000, rc, u
        exit (rw >= g ? 0 : 1)
    }'
}

echo "Medianas de $ROUNDS rondas; $(nproc) núcleos, cada orden en uno; carga $(cut -d' ' -f1-3 /proc/loadavg)"
printf 'clave-de-ana\n' >"$work/ana"
: >"$work/nothing"
failures=0
walls=() cpus=()
for ((i = 0; i < ROUNDS; i++)); do
    new_archive "$work/lab.sqlite"
    t=$(times_us "$work/ana" "$calc" --archive "$work/lab.sqlite" --user ana --import "$work/studies")
    walls+=("${t% *}") cpus+=("${t#* }")
done
report "--import de $count estudios máximos (SQLite)" estudios "$count" 1000 "${walls[@]}" -- "${cpus[@]}" ||
    failures=$((failures + 1))

entries=$("$calc" --verify-archive "$work/lab.sqlite" | sed -n 's/^Entradas del registro comprobadas: //p')
walls=() cpus=()
for ((i = 0; i < ROUNDS; i++)); do
    t=$(times_us "$work/nothing" "$calc" --verify-archive "$work/lab.sqlite")
    walls+=("${t% *}") cpus+=("${t#* }")
done
report "--verify-archive de $entries entradas y $count versiones (SQLite)" entradas "$entries" 200000 \
    "${walls[@]}" -- "${cpus[@]}" || failures=$((failures + 1))

# Beside it, the start-up: the same command on a new archive (5 entries),
# which loads the module, Qt and the SQLite driver.
new_archive "$work/empty.sqlite"
walls=()
for ((i = 0; i < ROUNDS; i++)); do
    t=$(times_us "$work/nothing" "$calc" --verify-archive "$work/empty.sqlite")
    walls+=("${t% *}")
done
echo "    arranque (archivo nuevo de 5 entradas): $(awk -v w="$(median "${walls[@]}")" 'BEGIN {printf "%.1f ms", w / 1000}')"

[ "$failures" -eq 0 ]
