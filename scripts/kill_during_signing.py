#!/usr/bin/env python3
"""Kill during signing: with a lab archive (SQLite), versions are signed
with limdet-calc --sign while a SIGKILL lands at a random moment of the
signing. After each kill the archive must verify (limdet-calc
--verify-archive exits 0) and the version must hold either no signature or
one complete signature: its row and its version.signed entry both there,
and limdet-calc --verify-record finding it valid.

    scripts/kill_during_signing.py [TRIALS] [BUILD_DIR] [SEED]    (200, build)

Builds limdet-calc, makes an archive with an analyst in a scratch folder,
imports TRIALS different studies (the worked example, its method named
after the trial) and signs each once ("realizado"), killed somewhere
between the start of the program and a little after the time a whole
signing takes, and prints the counts."""
import json
import os
import random
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PASSWORD = b"clave-de-ana\n"


def run(command, stdin=b""):
    return subprocess.run(command, input=stdin, capture_output=True)


def main():
    trials = int(sys.argv[1]) if len(sys.argv) > 1 else 200
    build = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build")
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else None)
    subprocess.run(["cmake", "-S", ROOT, "-B", build], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "limdet-calc"], check=True, stdout=subprocess.DEVNULL)
    calc = os.path.join(build, "src", "calc", "limdet-calc")
    with open(os.path.join(ROOT, "tests", "fixtures", "worked_example.w8b"), "rb") as f:
        example = f.read()
    first_line = example.split(b"\r\n", 1)[0]

    counts = {"no signature": 0, "complete signature": 0, "half written": 0, "not verified": 0,
              "signatures refused": 0}
    with tempfile.TemporaryDirectory(prefix="limdet_kill_sign_") as folder:
        archive = os.path.join(folder, "lab.sqlite")
        for command, stdin in (
                ([calc, "--archive", archive, "--init", "--admin", "admin", "--name", "Administradora"],
                 b"clave-del-admin\n"),
                ([calc, "--archive", archive, "--user", "admin", "--add-user", "ana", "--name", "Ana Pérez",
                  "--role", "analyst"], b"clave-del-admin\ninicial-123\n"),
                ([calc, "--archive", archive, "--user", "ana", "--change-password"], b"inicial-123\n" + PASSWORD)):
            done = run(command, stdin)
            assert done.returncode == 0, done.stderr
        studies = os.path.join(folder, "estudios")
        os.mkdir(studies)
        for trial in range(trials + 1):
            with open(os.path.join(studies, "estudio_%06d.w8b" % trial), "wb") as f:
                f.write(example.replace(first_line, first_line + b" %d" % trial, 1))
        imported = run([calc, "--archive", archive, "--user", "ana", "--import", "--json", studies], PASSWORD)
        assert imported.returncode == 0, imported.stderr
        numbers = [json.loads(line)["study"] for line in imported.stdout.decode().splitlines()]

        # How long a whole signing takes here.
        start = time.monotonic()
        done = run([calc, "--archive", archive, "--user", "ana", "--sign", "%d:1" % numbers[-1], "--meaning",
                    "realizado"], PASSWORD)
        assert done.returncode == 0, done.stderr
        whole = time.monotonic() - start

        for trial in range(trials):
            study = numbers[trial]
            proc = subprocess.Popen([calc, "--archive", archive, "--user", "ana", "--sign", "%d:1" % study,
                                     "--meaning", "realizado"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            proc.stdin.write(PASSWORD)
            proc.stdin.close()
            time.sleep(rng.uniform(0, whole * 1.1))
            proc.send_signal(signal.SIGKILL)
            if proc.wait() not in (0, -signal.SIGKILL):
                counts["signatures refused"] += 1

            if run([calc, "--verify-archive", archive]).returncode != 0:
                counts["not verified"] += 1
            with sqlite3.connect(archive) as db:
                rows = db.execute("SELECT COUNT(*) FROM signatures WHERE study_id = ?", (study,)).fetchone()[0]
                entries = db.execute("SELECT COUNT(*) FROM trail WHERE action = 'version.signed' AND study_id = ?",
                                     (study,)).fetchone()[0]
            db.close()
            record = run([calc, "--verify-record", archive, "%d:1" % study, "--json"])
            verdict = json.loads(record.stdout.decode() or "{}")
            if rows == 0 and entries == 0:
                counts["no signature"] += 1
            elif rows == 1 and entries == 1 and record.returncode == 0 and verdict.get("valid"):
                counts["complete signature"] += 1
            else:
                counts["half written"] += 1
                print("ensayo %d (estudio %d): %d firmas, %d entradas, %s" % (trial, study, rows, entries,
                                                                             record.stdout.decode().strip()))

    print("ensayos: %d (una firma entera tarda %.0f ms)" % (trials, whole * 1000))
    for name, count in counts.items():
        print("  %s: %d" % (name, count))
    return 0 if counts["half written"] == 0 and counts["not verified"] == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
