#!/usr/bin/env python3
"""Kill during archived saves: with a lab archive (SQLite), a maximal study
is saved over and over the way the program's Save does (the version kept in
the archive, then the file replaced) while a SIGKILL lands at a random
moment. After each kill the archive must verify (limdet-calc
--verify-archive exits 0) and the file on disk must be, byte for byte, one
of its study's archived versions: the last one archived, or the one before
it when the kill came between the archive's commit and the file's
replacement.

    scripts/kill_during_archived_save.py [TRIALS] [BUILD_DIR] [SEED]    (1000, build)

Builds the driver (scripts/crash_during_save/archived_save_driver) and
limdet-calc, makes an archive with an analyst in a scratch folder and runs
the trials, each a new study in a file of its own (first saved before the
kill may come), and prints the counts."""
import os
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

from archive_kill_kit import PASSWORD, archive_with_analyst, arguments, build_targets, run


def main():
    trials, build, rng = arguments(1000)
    build_targets(build, "archived_save_driver", "limdet-calc")
    driver = os.path.join(build, "scripts", "crash_during_save", "archived_save_driver")
    calc = os.path.join(build, "src", "calc", "limdet-calc")

    counts = {"last": 0, "before last": 0, "earlier": 0, "none": 0, "not verified": 0,
              "leftover copies": 0, "saves completed": 0}
    with tempfile.TemporaryDirectory(prefix="limdet_kill_") as folder:
        archive = os.path.join(folder, "lab.sqlite")
        archive_with_analyst(calc, archive)
        studies = os.path.join(folder, "estudios")
        os.mkdir(studies)
        for trial in range(trials):
            path = os.path.join(studies, "estudio_%d.w8b" % trial)
            proc = subprocess.Popen([driver, archive, "ana", path, "1000000"], stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            proc.stdin.write(PASSWORD)
            proc.stdin.close()
            ready = proc.stdout.readline()
            if not ready.startswith(b"ready "):
                proc.kill()
                print("ensayo %d: el programa no empezó: %r %r" % (trial, ready, proc.stderr.read()))
                return 1
            study = int(ready.split()[1])
            # Somewhere within the next few saves.
            time.sleep(rng.uniform(0, 0.08))
            proc.send_signal(signal.SIGKILL)
            proc.wait()
            counts["saves completed"] += proc.stdout.read().count(b".")
            proc.stdout.close()
            proc.stderr.close()

            verdict = run([calc, "--verify-archive", archive])
            if verdict.returncode != 0:
                counts["not verified"] += 1
                print("ensayo %d: el archivo del laboratorio no se verifica:\n%s"
                      % (trial, verdict.stdout.decode() + verdict.stderr.decode()))
            with open(path, "rb") as f:
                now = f.read()
            with sqlite3.connect(archive) as db:
                versions = [number for number, content in db.execute(
                    "SELECT number, content FROM versions WHERE study_id = ? ORDER BY number", (study,))
                            if content == now]
                last = db.execute("SELECT MAX(number) FROM versions WHERE study_id = ?", (study,)).fetchone()[0]
            db.close()
            if not versions:
                counts["none"] += 1
                print("ensayo %d: el archivo no es ninguna versión archivada del estudio %d (%d bytes)"
                      % (trial, study, len(now)))
            elif versions[-1] == last:
                counts["last"] += 1
            elif versions[-1] == last - 1:
                counts["before last"] += 1
            else:
                counts["earlier"] += 1
                print("ensayo %d: el archivo es la versión %d del estudio %d, la última es la %d"
                      % (trial, versions[-1], study, last))
            for name in os.listdir(studies):
                if not name.endswith(".w8b"):
                    counts["leftover copies"] += 1
                    os.remove(os.path.join(studies, name))
            os.remove(path)
    print("ensayos: %d; guardados archivados completos tras el primero: %d (%.1f por ensayo)"
          % (trials, counts["saves completed"], counts["saves completed"] / trials))
    print("el archivo del laboratorio se verificó tras %d ensayos; no se verificó tras %d"
          % (trials - counts["not verified"], counts["not verified"]))
    print("el archivo quedó igual a la última versión archivada de su estudio: %d, a la anterior: %d, "
          "a otra anterior: %d, a ninguna: %d" % (counts["last"], counts["before last"], counts["earlier"],
                                                  counts["none"]))
    print("archivos temporales de guardados interrumpidos junto al archivo: %d" % counts["leftover copies"])
    return 1 if counts["not verified"] or counts["none"] or counts["earlier"] else 0


if __name__ == "__main__":
    sys.exit(main())
