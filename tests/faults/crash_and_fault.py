#!/usr/bin/env python3
"""Crash-and-fault check of korvalin-cli: a command killed, out of disk space, sent into a
linked results folder or started beside another run must leave History.mdb sound and
exactly as it was before that command.

    tests/faults/crash_and_fault.py [--bin build/bin] [--keep]

Prints one row per case (what was done, what held) and exits 1 when anything did not hold.
"""

import argparse
import hashlib
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

LOCK_FILE = ".korvalin.lock"
HISTORY = "History.mdb"
NEW_HISTORY = HISTORY + ".korvalin-new"
JOURNAL = HISTORY + "-journal"
COLUMNS = "2,3,4,5"  # the preview's columns of SYMBOL,DATE,PRICE,VOLUME
FOLDER_IN_USE = "Another Korvalin run is using the folder"
RESULTS_REFUSED = "The results folder "
EXIT_REFUSED = 1
EXIT_CANCELLED = 130

# A history of a million lines: each kill moment below lasts long enough to be met.
BIG_STOCKS, BIG_DAYS = 1000, 1000
SMALL_STOCKS, SMALL_DAYS = 40, 250
POLL = 0.001
TIMEOUT = 60.0


class Checker:
    def __init__(self, binDir, work):
        self.cli = os.path.join(binDir, "korvalin-cli")
        self.generator = os.path.join(binDir, "make_bench_history")
        self.work = work
        self.rows = []  # (case, done, held, ok)
        self.states = {}  # state of a History.mdb by the digest of its bytes

    # ------------------------------------------------------------ running the program

    def run(self, folder, *args, check=True):
        r = subprocess.run([self.cli, *args], cwd=folder, capture_output=True, text=True, timeout=TIMEOUT)
        if check and r.returncode != 0:
            raise RuntimeError("korvalin-cli %s failed (%d): %s" % (" ".join(args), r.returncode, r.stderr.strip()))
        return r

    def start(self, folder, *args):
        return subprocess.Popen([self.cli, *args], cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                text=True)

    def generate(self, path, stocks, days, seed):
        subprocess.run([self.generator, "--stocks", str(stocks), "--days", str(days), "--seed", str(seed), "--out",
                        path], check=True, capture_output=True)

    # ------------------------------------------------------------ the data folders

    def old_history(self, name):
        """A data folder whose History.mdb came from a small import, with estimated split
        events and one edited by hand, and the big quotes file beside it."""
        folder = os.path.join(self.work, name)
        os.makedirs(folder)
        shutil.copy(self.small, os.path.join(folder, "small.csv"))
        os.link(self.big, os.path.join(folder, "big.csv"))
        self.run(folder, "import", "small.csv", "--columns", COLUMNS)
        self.run(folder, "splits", "estimate", HISTORY)
        self.run(folder, "splits", "set", HISTORY, self.first_symbol, self.first_day, "1.5", check=False)
        return folder

    def split_pending(self, name):
        """A folder with the big history, its split events estimated and every coefficient
        reset to 1, so that an update has many rows to rewrite."""
        folder = os.path.join(self.work, name)
        os.makedirs(folder)
        shutil.copy(self.big_history, os.path.join(folder, HISTORY))
        return folder

    # ------------------------------------------------------------ the state of History.mdb

    def state(self, folder):
        """Integrity check result, a digest of every table's schema and rows (SplitsEvents
        included) and the number of split events. Opening the file rolls a hot journal back,
        as the program's next run would. Without a journal both are functions of the file's
        bytes, so a file met before byte for byte is not read again."""
        path = os.path.join(folder, HISTORY)
        if not os.path.isfile(path):
            return ("no file", None, None)
        key = None
        if not os.path.exists(path + "-journal"):
            with open(path, "rb") as f:
                key = hashlib.file_digest(f, "sha256").hexdigest()
            if key in self.states:
                return self.states[key]
        db = sqlite3.connect(path)
        try:
            return self.read_state(db, key)
        except sqlite3.Error as e:
            return ("unreadable (%s)" % e, None, None)
        finally:
            db.close()

    def read_state(self, db, key):
        integrity = db.execute("PRAGMA integrity_check").fetchone()[0]
        digest = hashlib.sha256()
        for name, sql in db.execute("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name"):
            digest.update(repr((name, sql)).encode())
            rows = db.execute('SELECT * FROM "%s" ORDER BY rowid' % name.replace('"', '""'))
            while batch := rows.fetchmany(100000):
                digest.update(repr(batch).encode())
        events = db.execute("SELECT COUNT(*) FROM SplitsEvents").fetchone()[0]
        state = (integrity, digest.hexdigest(), events)
        if key:
            self.states[key] = state
        return state

    def record(self, case, done, held, ok):
        self.rows.append((case, done, held, ok))

    def same_state(self, case, done, folder, before, extra_ok=True, extra=""):
        after = self.state(folder)
        sound = after[0] == "ok"
        same = after == before
        held = "integrity %s; %s" % (after[0], "tables, rows, SplitsEvents as before" if same else "CHANGED")
        if extra:
            held += "; " + extra
        self.record(case, done, held, sound and same and extra_ok)

    # ------------------------------------------------------------ watching a running command

    @staticmethod
    def open_offset(pid, path):
        """The read position of the process in the file, or None when it has not the file open."""
        target = os.path.realpath(path)
        try:
            for fd in os.listdir("/proc/%d/fd" % pid):
                try:
                    if os.readlink("/proc/%d/fd/%s" % (pid, fd)) != target:
                        continue
                    with open("/proc/%d/fdinfo/%s" % (pid, fd)) as info:
                        for line in info:
                            if line.startswith("pos:"):
                                return int(line.split()[1])
                except OSError:
                    continue
        except OSError:
            pass
        return None

    @staticmethod
    def size(path):
        try:
            return os.path.getsize(path)
        except OSError:
            return -1

    def kill_when(self, proc, moment, sig):
        """Sends `sig` once `moment()` holds. "killed" when the process died of it there,
        "cancelled" when it took the signal as a cancel and ended with its own status, else
        "NOT killed" (the moment never came, or the process went on)."""
        deadline = time.monotonic() + TIMEOUT
        while proc.poll() is None and time.monotonic() < deadline:
            if moment():
                proc.send_signal(sig)
                proc.wait()
                if proc.returncode == -sig:
                    return "killed"
                if sig != signal.SIGKILL and proc.returncode == EXIT_CANCELLED:
                    return "cancelled"
                return "NOT killed"
            time.sleep(POLL)
        if proc.poll() is None:
            proc.kill()
        proc.wait()
        return "NOT killed"

    # ------------------------------------------------------------ the cases

    def import_kills(self):
        for sig in (signal.SIGKILL, signal.SIGTERM):
            for phase in ("loading", "table build"):
                case = "import killed (%s) during %s" % (sig.name, phase)
                folder = self.old_history("import-%s-%s" % (sig.name, phase.replace(" ", "-")))
                before = self.state(folder)
                quotes = os.path.join(folder, "big.csv")
                total = os.path.getsize(quotes)
                new = os.path.join(folder, NEW_HISTORY)
                proc = self.start(folder, "import", "big.csv", "--columns", COLUMNS)
                loaded = {}

                def moment():
                    offset = self.open_offset(proc.pid, quotes)
                    if phase == "loading":
                        return offset is not None and total // 3 <= offset <= 2 * total // 3
                    # The quotes were read and are closed; the new file grows with the built tables.
                    if offset is not None:
                        loaded["open"] = True
                    elif loaded.get("open"):
                        loaded.setdefault("size", self.size(new))
                        return self.size(new) > loaded["size"]
                    return False

                how = self.kill_when(proc, moment, sig)
                left = os.path.exists(new)
                # A cancel removes its unfinished file itself; a kill leaves it to the next import.
                held = how == "killed" or (how == "cancelled" and not left)
                self.same_state(case, "%s %s of %d lines at the moment" % (how, phase, BIG_STOCKS * BIG_DAYS), folder,
                                before, held, "its unfinished %s %s" % (NEW_HISTORY, "left" if left else "gone"))
                if sig == signal.SIGKILL and phase == "table build":
                    self.next_import_recovers(folder)

    def next_import_recovers(self, folder):
        r = self.run(folder, "import", "big.csv", "--columns", COLUMNS, check=False)
        state = self.state(folder)
        rows = sqlite3.connect(os.path.join(folder, HISTORY)).execute("SELECT COUNT(*) FROM History").fetchone()[0]
        ok = r.returncode == 0 and state[0] == "ok" and rows == BIG_STOCKS * BIG_DAYS and not os.path.exists(
            os.path.join(folder, NEW_HISTORY))
        self.record("import after a killed import", "imported the big file again (status %d)" % r.returncode,
                    "integrity %s; %d History rows; leftover file %s" %
                    (state[0], rows, "gone" if not os.path.exists(os.path.join(folder, NEW_HISTORY)) else "LEFT"), ok)

    def splits_kills(self):
        for sig in (signal.SIGKILL, signal.SIGTERM):
            for phase in ("walk", "coefficient writes"):
                case = "splits update killed (%s) during the %s" % (sig.name, phase)
                folder = self.split_pending("update-%s-%s" % (sig.name, phase.replace(" ", "-")))
                before = self.state(folder)
                history = os.path.join(folder, HISTORY)
                journal = os.path.join(folder, JOURNAL)
                proc = self.start(folder, "splits", "update", HISTORY)
                seen = {}

                def moment():
                    if self.open_offset(proc.pid, history) is None:
                        return False
                    if phase == "walk":
                        # History.mdb is open and nothing written yet: a little into the walk.
                        seen.setdefault("open", time.monotonic())
                        return time.monotonic() - seen["open"] > 0.05 and self.size(journal) <= 0
                    return self.size(journal) > 0

                how = self.kill_when(proc, moment, sig)
                hot = os.path.exists(journal)
                # A cancel rolls back itself and leaves no hot journal.
                held = how == "killed" or (how == "cancelled" and not hot)
                self.same_state(case, "%s in the %s%s" % (how, phase, ", a hot journal left" if hot else ""), folder,
                                before, held)

    def analysis_kills(self):
        for sig in (signal.SIGKILL, signal.SIGTERM, signal.SIGINT):
            case = "analysis killed (%s)" % sig.name
            folder = self.split_pending("analysis-%s" % sig.name)
            before = self.state(folder)
            # The run builds its results beside RESULTS and puts them in place at its end.
            results = os.path.join(folder, "RESULTS.korvalin-new", "Results.mdb")
            proc = self.start(folder, "analyze", HISTORY)
            how = self.kill_when(proc, lambda: self.size(results) > 1 << 20, sig)
            kept = not os.path.exists(os.path.join(folder, "RESULTS", "Results.mdb"))
            self.same_state(case, "%s with Results.mdb being written" % how, folder, before,
                            how != "NOT killed" and kept, "no half results in RESULTS" if kept else "RESULTS CHANGED")

    def full_disk(self):
        mount = os.path.join(self.work, "tmpfs")
        os.makedirs(mount)
        r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=6m", "tmpfs", mount], capture_output=True, text=True)
        if r.returncode != 0:
            self.record("full disk", "SKIPPED: a tmpfs cannot be mounted here (%s)" % r.stderr.strip(),
                        "nothing checked", True)
            return
        try:
            folder = os.path.join(mount, "data")
            os.makedirs(folder)
            shutil.copy(self.small, os.path.join(folder, "small.csv"))
            self.run(folder, "import", "small.csv", "--columns", COLUMNS)
            self.run(folder, "splits", "estimate", HISTORY)
            self.run(folder, "splits", "set", HISTORY, self.first_symbol, self.first_day, "1.5", check=False)
            before = self.state(folder)
            # A quotes file that fits, whose history does not.
            quotes = os.path.join(folder, "more.csv")
            self.generate(quotes, 200, 250, 7)
            r = self.run(folder, "import", "more.csv", "--columns", COLUMNS, check=False)
            left = os.path.exists(os.path.join(folder, NEW_HISTORY))
            self.same_state("import on a full disk", "import into a 6 MB tmpfs: status %d" % r.returncode, folder,
                            before, r.returncode != 0 and not left,
                            "unfinished file %s" % ("LEFT" if left else "deleted"))

            # The disk filled to the last bytes: the update cannot write its journal.
            os.remove(quotes)
            filler = os.path.join(mount, "filler")
            fd = os.open(filler, os.O_WRONLY | os.O_CREAT, 0o644)
            try:
                while os.write(fd, b"\0" * 512) > 0:
                    pass
            except OSError:
                pass
            finally:
                os.close(fd)
            self.run(folder, "splits", "remove", HISTORY, check=False)
            before = self.state(folder)
            r = self.run(folder, "splits", "update", HISTORY, check=False)
            self.same_state("splits update on a full disk", "update with no byte free: status %d" % r.returncode,
                            folder, before, r.returncode != 0)
        finally:
            subprocess.run(["umount", mount], capture_output=True)

    def linked_results(self):
        for target in (".", "../elsewhere"):
            folder = self.split_pending("linked-%s" % ("dot" if target == "." else "elsewhere"))
            elsewhere = os.path.join(self.work, "elsewhere")
            os.makedirs(elsewhere, exist_ok=True)
            keep = os.path.join(elsewhere, "keep.txt")
            with open(keep, "w") as f:
                f.write("the user's file\n")
            os.symlink(target, os.path.join(folder, "RESULTS"))
            # The folder's lock file is made by any run and stays; nothing else may come or go.
            def listing():
                return sorted(set(os.listdir(folder)) - {LOCK_FILE}), sorted(os.listdir(elsewhere))

            beside = listing()
            before = self.state(folder)
            r = self.run(folder, "analyze", HISTORY, check=False)
            untouched = listing() == beside and os.path.exists(keep)
            self.same_state("analysis with RESULTS -> %s" % target, "analyze: status %d" % r.returncode, folder, before,
                            r.returncode == EXIT_REFUSED and RESULTS_REFUSED in r.stderr and untouched,
                            ("refused with the warning" if RESULTS_REFUSED in r.stderr else "NOT refused") +
                            ("; both folders' files as they were" if untouched else "; files CHANGED"))

    def concurrent_runs(self):
        folder = self.split_pending("concurrent")
        before = self.state(folder)
        # The run builds its results beside RESULTS and puts them in place at its end.
        results = os.path.join(folder, "RESULTS.korvalin-new", "Results.mdb")
        first = self.start(folder, "analyze", HISTORY)
        # The first run holds the folder; stopped, it stays in the middle of its work.
        deadline = time.monotonic() + TIMEOUT
        while first.poll() is None and self.size(results) <= 0 and time.monotonic() < deadline:
            time.sleep(POLL)
        first.send_signal(signal.SIGSTOP)
        if first.poll() is not None:
            self.record("second runs beside an analysis", "the first analysis ended before it was paused",
                        "nothing checked", False)
            return
        try:
            seconds = [
                ("import", ["import", "big.csv", "--columns", COLUMNS]),
                ("splits update", ["splits", "update", HISTORY]),
                ("splits set", ["splits", "set", HISTORY, self.first_symbol, self.first_day, "2"]),
                ("analysis", ["analyze", HISTORY]),
            ]
            os.link(self.big, os.path.join(folder, "big.csv"))
            for name, args in seconds:
                r = self.run(folder, *args, check=False)
                refused = r.returncode == EXIT_REFUSED and FOLDER_IN_USE in r.stderr
                self.same_state("second run (%s) beside an analysis" % name, "%s: status %d" % (name, r.returncode),
                                folder, before, refused, "refused: folder in use" if refused else "NOT refused")
        finally:
            first.send_signal(signal.SIGCONT)
            first.wait(TIMEOUT)
        self.same_state("the first run, let go on", "analysis: status %d" % first.returncode, folder, before,
                        first.returncode == 0)

    # ------------------------------------------------------------ all of it

    def prepare(self):
        self.small = os.path.join(self.work, "small.csv")
        self.big = os.path.join(self.work, "big.csv")
        self.generate(self.small, SMALL_STOCKS, SMALL_DAYS, 11)
        self.generate(self.big, BIG_STOCKS, BIG_DAYS, 20240102)
        with open(self.small) as f:
            symbol, day = f.readline().split(",")[:2]
        self.first_symbol, self.first_day = symbol, day
        # The big history with split events and every coefficient 1 again.
        base = os.path.join(self.work, "base")
        os.makedirs(base)
        os.link(self.big, os.path.join(base, "big.csv"))
        self.run(base, "import", "big.csv", "--columns", COLUMNS)
        self.run(base, "splits", "estimate", HISTORY)
        self.run(base, "splits", "remove", HISTORY)
        self.big_history = os.path.join(base, HISTORY)

    def report(self):
        width = [max(len(r[i]) for r in self.rows + [("case", "what was done", "what held")]) for i in range(3)]
        line = "  ".join("%-*s" % (w, h) for w, h in zip(width, ("case", "what was done", "what held"))) + "  result"
        print(line)
        print("-" * len(line))
        for case, done, held, ok in self.rows:
            print("  ".join("%-*s" % (w, t) for w, t in zip(width, (case, done, held))) + "  " +
                  ("ok" if ok else "FAILED"))
        failed = [r for r in self.rows if not r[3]]
        print("\n%s" % ("every case held" if not failed else "%d case(s) did not hold" % len(failed)))
        return not failed


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default=os.path.join(here, "..", "..", "build", "bin"))
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="korvalin-faults-")
    checker = Checker(os.path.abspath(args.bin), work)
    started = time.monotonic()
    try:
        checker.prepare()
        for step in (checker.import_kills, checker.splits_kills, checker.analysis_kills, checker.full_disk,
                     checker.linked_results, checker.concurrent_runs):
            t = time.monotonic()
            step()
            print("%s: %.1f s" % (step.__name__, time.monotonic() - t), file=sys.stderr)
        ok = checker.report()
    finally:
        if args.keep:
            print("work folder kept:", work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    print("%.0f s" % (time.monotonic() - started))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
