#!/usr/bin/python3
"""Trains the hit engine's learned timbre map and writes it as C++.

The map reads a hit's timbre and shape (what the hit detector measures over
its first milliseconds, engine/hits/HitTimbre.h) and gives an embedding in
which a performer's taught examples are compared, the class of an untaught
hit (Kick, Snare, Hi-hat, Inward K), and how much louder the sound will grow
after its note is sent (for the live velocity).

Material: every hit the detector finds in the recordings of the beatbox
share's tuning sessions (never the held-out ones), labelled with the
annotated sound it matches, and the synthesised kit (the demo's sounds, all
four classes), both dumped by the built voxtram-hiteval. The same dumps and
the same seed give the same weights, byte for byte.

    python3 tools/hitmodel/train.py [--beatbox DIR] [--hiteval PATH] [--out FILE] [--check]
    python3 tools/hitmodel/train.py --folds DIR [--performers A,B] [--jobs N] [--beatbox DIR] [--hiteval PATH]

--check writes nothing: it trains again and says whether the committed
table holds the numbers the script makes (as the engine's floats hold them;
exit 0), differs (exit 1), or cannot be checked here (exit 77: no
recordings or no training packages).

--folds writes one table a performer into DIR, DIR/<INITIALS>.cpp, each
trained the same way on every session of the share but that performer's,
for voxtram-hiteval --folds DIR (leave one performer out). The tables stay
while the material, this script and the packages are the same (DIR/KEY);
otherwise they are trained again. --performers trains only those folds,
--jobs trains that many at once (one thread each).
Needs Debian's python3-sklearn; run as root (or with sudo at hand) and the
script installs it when missing.
"""

import argparse
import csv
import os
import shutil
import subprocess
import sys
import tempfile

SEED = 1729
HIDDEN = (48, 16)
ALPHA = 1.0
CLASSES = ["Kick", "Snare", "Hi-hat", "Inward K"]

PROJECT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TABLE = os.path.join(PROJECT, "engine", "hits", "HitModelWeights.cpp")


def ensure_packages(may_install):
    try:
        import numpy  # noqa: F401
        import sklearn  # noqa: F401
        return True
    except ImportError:
        if not may_install:
            return False
    apt = ["apt-get", "install", "-y", "-q", "--no-install-recommends", "python3-sklearn", "python3-numpy"]
    if os.geteuid() != 0:
        if shutil.which("sudo") is None:
            return False
        apt = ["sudo"] + apt
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(apt, check=True, env=env, stdout=subprocess.DEVNULL)
    return True


def held_out(hiteval, beatbox):
    listed = subprocess.run([hiteval, "--split", "held-out", "--list-sessions", beatbox], check=True,
                            capture_output=True, text=True).stdout
    return [line for line in listed.splitlines() if line]


def performers(hiteval, beatbox):
    """Each performer's initials and sessions, as the evaluation groups them."""
    listed = subprocess.run([hiteval, "--list-performers", beatbox], check=True, capture_output=True, text=True).stdout
    return {p: s.split(",") for p, s in (line.split() for line in listed.splitlines() if line)}


def dump(hiteval, beatbox, work):
    """Every session's hits, then the synthesised kit's; a session's rows are
    the same whichever other sessions are dumped beside it."""
    annotated = os.path.join(work, "annotated.csv")
    synthesised = os.path.join(work, "synthesised.csv")
    subprocess.run([hiteval, "--split", "all", "--dump-annotated", annotated, beatbox], check=True)
    subprocess.run([hiteval, "--dump-synthesised", synthesised, beatbox], check=True)
    rows = []
    for path in (annotated, synthesised):
        with open(path) as f:
            rows += [r for r in csv.reader(f)]
    return rows


def without(rows, left_out):
    left_out = set(left_out)
    return [r for r in rows if r[0] not in left_out]


def train(rows):
    import numpy as np
    from sklearn.linear_model import Ridge
    from sklearn.neural_network import MLPClassifier

    labelled = [r for r in rows if int(r[7]) > 0]
    x = np.array([[float(v) for v in r[13:]] for r in labelled], dtype=np.float64)
    y = np.array([int(r[7]) for r in labelled])
    mean = x.mean(axis=0)
    scale = x.std(axis=0)
    scale[scale < 1e-6] = 1.0
    z = (x - mean) / scale

    mlp = MLPClassifier(HIDDEN, alpha=ALPHA, max_iter=4000, random_state=SEED)
    mlp.fit(z, y)
    assert list(mlp.classes_) == [1, 2, 3, 4], mlp.classes_

    # How much a sound grows after its note: its settled peak over the peak
    # heard by the naming, in dB, from the same measurements and that peak.
    live = np.array([float(r[5]) for r in labelled])
    settled = np.array([float(r[6]) for r in labelled])
    grows = np.column_stack([z, (live + 20.0) / 20.0])
    ridge = Ridge(alpha=10.0).fit(grows, settled - live)

    sessions = sorted({r[0] for r in labelled if r[0] != "synth"})
    return {
        "mean": mean, "scale": scale, "mlp": mlp, "ridge": ridge, "sessions": sessions,
        "counts": [int((y == c).sum()) for c in (1, 2, 3, 4)],
    }


def number(v):
    return "%.9g" % float(v)


def table_text(m, held, material="tuning sessions", left="the held-out sessions were left out"):
    mlp, ridge = m["mlp"], m["ridge"]
    w1, w2, w3 = mlp.coefs_
    b1, b2, b3 = mlp.intercepts_
    lines = []
    out = lines.append

    def array(name, values, per_line=8):
        values = [number(v) + "f" for v in values]
        out("const float %s[%d] = {" % (name, len(values)))
        for i in range(0, len(values), per_line):
            out("    " + ", ".join(values[i:i + per_line]) + ",")
        out("};")

    out("// Generated by tools/hitmodel/train.py: do not edit; run the script again.")
    out("//")
    out("// Seed %d; a %d-%d-%d-%d network (ReLU, L2 %g) and a ridge line for the" % (SEED, w1.shape[0], HIDDEN[0], HIDDEN[1], w3.shape[1], ALPHA))
    out("// growth. Trained on the hits found in the beatbox share's %s:" % material)
    for i in range(0, len(m["sessions"]), 4):
        out("//   " + ", ".join(m["sessions"][i:i + 4]))
    out("// and the synthesised kit; %s:" % left)
    for i in range(0, len(held), 4):
        out("//   " + ", ".join(held[i:i + 4]))
    out("// Hits per class (Kick, Snare, Hi-hat, Inward K): %s." % ", ".join(str(c) for c in m["counts"]))
    out("// clang-format off")
    out("")
    out('#include "engine/hits/HitModel.h"')
    out("")
    out("namespace voxtram::hitmodel")
    out("{")
    out("static_assert (inputSize == %d && hiddenSize == %d && embeddingSize == %d && numClasses == %d);"
        % (w1.shape[0], HIDDEN[0], HIDDEN[1], w3.shape[1]))
    out("")
    array("inputMean", m["mean"])
    array("inputScale", m["scale"])
    array("hiddenWeights", w1.T.reshape(-1))  # [hidden][input]
    array("hiddenBias", b1)
    array("embeddingWeights", w2.T.reshape(-1))  # [embedding][hidden]
    array("embeddingBias", b2)
    array("classWeights", w3.T.reshape(-1))  # [class][embedding]
    array("classBias", b3)
    array("growthWeights", ridge.coef_)  # [input], then the peak heard
    out("const float growthBias = %sf;" % number(ridge.intercept_))
    out("")
    out("} // namespace voxtram::hitmodel")
    return "\n".join(lines) + "\n"


def same_numbers(a, b):
    """Whether two tables are alike but for how their numbers are written, each
    number compared as the float the engine compiles it to."""
    import re
    import numpy as np
    literal = re.compile(r"-?\d[\d.]*(?:e[-+]?\d+)?f")
    values = [np.array([float(v[:-1]) for v in literal.findall(t)], dtype=np.float32) for t in (a, b)]
    return literal.sub("#", a) == literal.sub("#", b) and values[0].shape == values[1].shape and \
        bool((values[0] == values[1]).all())


def material_key(rows):
    import hashlib
    import numpy
    import sklearn
    key = hashlib.sha256()
    with open(__file__, "rb") as f:
        key.update(f.read())
    key.update(("numpy %s sklearn %s\n" % (numpy.__version__, sklearn.__version__)).encode())
    for r in rows:
        key.update((",".join(r) + "\n").encode())
    return key.hexdigest()


def train_fold(job):
    rows, performer, sessions, path = job
    model = train(without(rows, sessions))
    assert not set(sessions) & set(model["sessions"]), "a left-out session in the training material"
    text = table_text(model, sorted(sessions), material="sessions but one performer's (%s)" % performer,
                      left="that performer's sessions were left out")
    with open(path + ".part", "w") as f:
        f.write(text)
    os.replace(path + ".part", path)
    return performer


def make_folds(a, rows):
    import multiprocessing
    os.makedirs(a.folds, exist_ok=True)
    key = material_key(rows)
    key_file = os.path.join(a.folds, "KEY")
    kept = os.path.exists(key_file) and open(key_file).read().strip() == key
    if not kept:
        for name in os.listdir(a.folds):
            if name.endswith(".cpp"):
                os.remove(os.path.join(a.folds, name))
        with open(key_file, "w") as f:
            f.write(key + "\n")
    groups = performers(a.hiteval, a.beatbox)
    chosen = [p for p in sorted(groups) if not a.performers or p in a.performers.split(",")]
    jobs = [(rows, p, groups[p], os.path.join(a.folds, p + ".cpp")) for p in chosen
            if not os.path.exists(os.path.join(a.folds, p + ".cpp"))]
    print("folds in %s: %d kept, %d to train" % (a.folds, len(chosen) - len(jobs), len(jobs)), flush=True)
    with multiprocessing.Pool(max(1, a.jobs)) as pool:
        for done in pool.imap_unordered(train_fold, jobs):
            print("  trained without %s" % done, flush=True)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--beatbox", default=os.environ.get("VOXTRAM_BEATBOX_DIR", os.path.join(PROJECT, "..", "shared", "beatbox")))
    parser.add_argument("--hiteval", default=os.path.join(PROJECT, "build", "tools", "hiteval", "voxtram-hiteval"))
    parser.add_argument("--out", default=TABLE)
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--folds", help="write a table per performer, each trained without that performer, here")
    parser.add_argument("--performers", default="", help="with --folds: only these performers' folds")
    parser.add_argument("--jobs", type=int, default=1, help="with --folds: folds trained at once")
    a = parser.parse_args()

    if a.folds:
        # One thread a fold, whatever the numerical libraries would take.
        for name in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS"):
            os.environ[name] = "1"

    if not os.path.isdir(a.beatbox):
        print("skipped: no beatbox recordings at %s (set VOXTRAM_BEATBOX_DIR)" % a.beatbox)
        return 77
    if not os.access(a.hiteval, os.X_OK):
        print("no voxtram-hiteval at %s: build it first (cmake --build build --target voxtram-hiteval)" % a.hiteval)
        return 2
    if not ensure_packages(may_install=not a.check):
        print("skipped: Debian's python3-sklearn is not installed (the script installs it when run without --check)")
        return 77

    with tempfile.TemporaryDirectory() as work:
        rows = dump(a.hiteval, a.beatbox, work)

    if a.folds:
        return make_folds(a, rows)

    held = held_out(a.hiteval, a.beatbox)
    model = train(without(rows, held))
    assert not set(held) & set(model["sessions"]), "a held-out session in the training material"
    text = table_text(model, held)

    if a.check:
        with open(a.out) as f:
            same = same_numbers(f.read(), text)
        print("the committed table is what the script makes" if same else "the committed table differs from what the script makes")
        return 0 if same else 1

    with open(a.out, "w") as f:
        f.write(text)
    print("wrote %s" % os.path.relpath(a.out, PROJECT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
