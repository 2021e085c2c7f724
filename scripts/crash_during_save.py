#!/usr/bin/env python3
"""Crash during save: a maximal study is saved over and over, the way the
program's Save does, while a SIGKILL lands at a random moment; after each
kill the file must be exactly the study of the last completed save or of
the save under way, never a mixture, a truncated file or nothing.
(The two studies alternate, so the old study of one save is the new
study of the next.)

    scripts/crash_during_save.py [TRIALS] [BUILD_DIR]    (1000, build)

Builds the driver (scripts/crash_during_save/save_driver), runs the trials
in a scratch folder and prints the counts: kills, files equal to the old
study, files equal to the new one, anything else, and the complete copies
that interrupted saves left beside the file under a temporary name (the
next save clears them)."""
import os
import random
import select
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    trials = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    build = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build")
    subprocess.run(["cmake", "-S", ROOT, "-B", build], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "save_driver"], check=True, stdout=subprocess.DEVNULL)
    driver = os.path.join(build, "scripts", "crash_during_save", "save_driver")
    study = {name: subprocess.run([driver, "--bytes", name], check=True, capture_output=True).stdout
             for name in ("A", "B")}
    assert study["A"] != study["B"]

    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else None)
    counts = {"old": 0, "new": 0, "other": 0, "leftover copies": 0, "saves completed": 0}
    with tempfile.TemporaryDirectory(prefix="limdet_crash_") as folder:
        path = os.path.join(folder, "estudio.w8b")
        for trial in range(trials):
            with open(path, "wb") as f:
                f.write(study["A"])
            # Saves B, A, B, ... until killed.
            proc = subprocess.Popen([driver, path, "1000000"], stdout=subprocess.PIPE)
            ready = proc.stdout.readline()
            assert ready == b"ready\n", ready
            # Somewhere within the first few saves.
            time.sleep(rng.uniform(0, 0.02))
            proc.send_signal(signal.SIGKILL)
            proc.wait()
            done = 0
            while True:
                chunk = proc.stdout.read(65536)
                if not chunk:
                    break
                done += chunk.count(b".")
            proc.stdout.close()
            counts["saves completed"] += done
            # After `done` completed saves the file holds that save's study,
            # or the next one's if it was put in place before the "." was
            # written.
            last = "A" if done % 2 == 0 else "B"
            following = "B" if last == "A" else "A"
            with open(path, "rb") as f:
                now = f.read()
            if now == study[last]:
                counts["old"] += 1
            elif now == study[following]:
                counts["new"] += 1
            else:
                counts["other"] += 1
                kept = os.path.join(ROOT, "build", "crash_during_save_%d.w8b" % trial)
                with open(kept, "wb") as f:
                    f.write(now)
                print("ensayo %d: el archivo no es ninguno de los dos estudios (%d bytes, guardado en %s)"
                      % (trial, len(now), kept))
            for name in os.listdir(folder):
                if name != "estudio.w8b":
                    counts["leftover copies"] += 1
                    os.remove(os.path.join(folder, name))
    print("ensayos: %d; guardados completos antes del SIGKILL: %d (%.1f por ensayo)"
          % (trials, counts["saves completed"], counts["saves completed"] / trials))
    print("el archivo quedó con el estudio anterior: %d, con el nuevo: %d, con otra cosa: %d"
          % (counts["old"], counts["new"], counts["other"]))
    print("archivos temporales de guardados interrumpidos junto al archivo: %d" % counts["leftover copies"])
    return 1 if counts["other"] else 0


if __name__ == "__main__":
    sys.exit(main())
