"""What the kill checks of the lab archive share: their arguments, the
build of what they run, and a scratch archive with the analyst ana."""
import os
import random
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PASSWORD = b"clave-de-ana\n"


def run(command, stdin=b""):
    return subprocess.run(command, input=stdin, capture_output=True)


def arguments(default_trials):
    """TRIALS, BUILD_DIR and SEED from the command line: the trials, the
    build folder and the random numbers."""
    trials = int(sys.argv[1]) if len(sys.argv) > 1 else default_trials
    build = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build")
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else None)
    return trials, build, rng


def build_targets(build, *targets):
    subprocess.run(["cmake", "-S", ROOT, "-B", build], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", *targets], check=True, stdout=subprocess.DEVNULL)


def archive_with_analyst(calc, archive):
    """A new archive with its administrator and the analyst ana, whose
    password (PASSWORD) is already changed."""
    for command, stdin in (
            ([calc, "--archive", archive, "--init", "--admin", "admin", "--name", "Administradora"],
             b"clave-del-admin\n"),
            ([calc, "--archive", archive, "--user", "admin", "--add-user", "ana", "--name", "Ana Pérez",
              "--role", "analyst"], b"clave-del-admin\ninicial-123\n"),
            ([calc, "--archive", archive, "--user", "ana", "--change-password"], b"inicial-123\n" + PASSWORD)):
        done = run(command, stdin)
        assert done.returncode == 0, done.stderr
