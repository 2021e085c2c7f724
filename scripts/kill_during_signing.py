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
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

from archive_kill_kit import PASSWORD, ROOT, archive_with_analyst, arguments, build_targets, run


def main():
    trials, build, rng = arguments(200)
    build_targets(build, "limdet-calc")
    calc = os.path.join(build, "src", "calc", "limdet-calc")
    with open(os.path.join(ROOT, "tests", "fixtures", "worked_example.w8b"), "rb") as f:
        example = f.read()
    first_line = example.split(b"\r\n", 1)[0]

    counts = {"no signature": 0, "complete signature": 0, "half written": 0, "not verified": 0,
              "signatures refused": 0}
    with tempfile.TemporaryDirectory(prefix="limdet_kill_sign_") as folder:
        archive = os.path.join(folder, "lab.sqlite")
        archive_with_analyst(calc, archive)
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
                                    stderr=subprocess.PIPE)
            proc.stdin.write(PASSWORD)
            proc.stdin.close()
            time.sleep(rng.uniform(0, whole * 1.1))
            proc.send_signal(signal.SIGKILL)
            said = proc.stderr.read()
            proc.stderr.close()
            if proc.wait() not in (0, -signal.SIGKILL):
                counts["signatures refused"] += 1
                print("ensayo %d (estudio %d): firma rechazada: %s" % (trial, study, said.decode().strip()))

            verified = run([calc, "--verify-archive", archive])
            if verified.returncode != 0:
                counts["not verified"] += 1
                print("ensayo %d (estudio %d): %s %s" % (trial, study, verified.stdout.decode().strip(),
                                                         verified.stderr.decode().strip()))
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
