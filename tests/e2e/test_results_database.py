"""The results database against a real server: a PostgreSQL of the test's own
(initdb into a temporary folder, a free loopback port, trust on loopback),
reached through unixODBC and psqlODBC with the test's own odbcinst.ini and
odbc.ini (ODBCSYSINI, ODBCINI). Runs from KesvoPlan and from the window's plan
run arrive whole; four processes at once arrive as whole runs; a server
stopped in the middle leaves the run in the log and the pending file, and it
arrives once the server is back (the next run, or --upload); --upload twice
sends each run once; hostile serials and step names arrive as text; a
connection text with a password is refused and never shown; the summary of
the database is the summary of the log.

A Windows build's KesvoPlan.exe runs the same cases through Wine
(KESVO_PLAN_LAUNCHER), whose odbc32 hands the calls to the host's unixODBC:
fewer of them, as each start costs seconds, and not the window's run.

Exit status 77 (CTest's skip) when the server or the ODBC packages are
missing, with the reason; otherwise unittest's."""
import csv
import glob
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = os.environ.get("KESVO_PLAN_PROGRAM", "")
# A Windows build's KesvoPlan.exe runs through its emulator (Wine, whose
# odbc32 hands the calls to the host's unixODBC): "sh|wine-run.sh|PREFIX".
LAUNCHER = [part for part in os.environ.get("KESVO_PLAN_LAUNCHER", "").split("|") if part]
WINDOW_RUN = os.environ.get("KESVO_PLAN_WINDOW_RUN", "")
CALIBRATION = os.environ.get("KESVO_CALIBRATION_FILE", "")
DRIVER = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so"
DSN = "DSN=kesvo_test"

# A small plan: one recording, two checks. Its step's name is hostile SQL.
PLAN = """plan: Database check
step: Mic1 '); DELETE FROM kesvo_checks;-- at 1 kHz
  chn1: 1000 Hz, 90 dB, on
  chn2: off
  record: mic1
  expect peak frequency: 990 to 1010 Hz
  expect tone level at 1000 Hz: 80 to 100 dB SPL
"""
# The same with a limit the module cannot meet: every run fails.
FAILING_PLAN = PLAN.replace("plan: Database check", "plan: Failing check").replace(
    "80 to 100 dB SPL", "95 to 100 dB SPL")
SECRET = "hunter2-Secret"


def postgres_bin():
    found = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"))
    return os.path.dirname(found[-1]) if found else None


def missing_packages():
    missing = []
    if not postgres_bin():
        missing.append("postgresql (initdb under /usr/lib/postgresql/*/bin)")
    if not os.path.exists(DRIVER):
        missing.append("odbc-postgresql (" + DRIVER + ")")
    if not glob.glob("/usr/lib/x86_64-linux-gnu/libodbc.so.2"):
        missing.append("unixodbc (libodbc.so.2)")
    return missing


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    """A PostgreSQL of its own in a temporary folder, as the postgres user
    when run as root (initdb refuses root)."""

    def __init__(self, root):
        self.bin = postgres_bin()
        self.root = root
        self.data = os.path.join(root, "data")
        self.sockets = os.path.join(root, "sockets")
        os.makedirs(self.sockets)
        self.port = free_port()
        self.as_postgres = os.geteuid() == 0
        if self.as_postgres:
            shutil.chown(root, "postgres")
            shutil.chown(self.sockets, "postgres")
        self.run("initdb", "-D", self.data, "-A", "trust", "-U", "postgres", "--no-sync",
                 "-E", "UTF8", "--locale=C.UTF-8")

    def run(self, tool, *args, check=True):
        command = [os.path.join(self.bin, tool), *args]
        if self.as_postgres:
            command = ["runuser", "-u", "postgres", "--", *command]
        return subprocess.run(command, capture_output=True, text=True, check=check, cwd="/")

    def start(self):
        self.run("pg_ctl", "-D", self.data, "-w", "-l", os.path.join(self.root, "server.log"),
                 "-o", "-p %d -k %s -h 127.0.0.1 -c fsync=off" % (self.port, self.sockets), "start")

    def stop(self):
        self.run("pg_ctl", "-D", self.data, "-w", "-m", "fast", "stop", check=False)

    def sql(self, statement):
        result = subprocess.run(
            [os.path.join(self.bin, "psql"), "-h", "127.0.0.1", "-p", str(self.port), "-U",
             "postgres", "-d", "postgres", "-X", "-A", "-t", "-F", "\t", "-v", "ON_ERROR_STOP=1",
             "-c", statement], capture_output=True, text=True, check=True)
        return [line.split("\t") for line in result.stdout.splitlines() if line]


def setUpModule():
    global SERVER, ROOT, ENV
    ROOT = tempfile.mkdtemp(prefix="kesvo_db_")
    os.chmod(ROOT, 0o755)
    SERVER = None
    try:
        SERVER = Server(os.path.join(ROOT, "pg"))
        SERVER.start()
    except BaseException:
        # tearDownModule does not run when this fails: stop and remove here.
        if SERVER:
            SERVER.stop()
        shutil.rmtree(ROOT, ignore_errors=True)
        raise
    odbc = os.path.join(ROOT, "odbc")
    os.makedirs(odbc)
    with open(os.path.join(odbc, "odbcinst.ini"), "w") as f:
        f.write("[PostgreSQL Unicode]\nDriver=%s\n" % DRIVER)
    with open(os.path.join(odbc, "odbc.ini"), "w") as f:
        f.write("[kesvo_test]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%d\n"
                "Database=postgres\nUsername=postgres\n" % SERVER.port)
    ENV = dict(os.environ, ODBCSYSINI=odbc, ODBCINI=os.path.join(odbc, "odbc.ini"),
               LD_LIBRARY_PATH=os.path.dirname(PROGRAM), KESVO_UNATTENDED="1")
    ENV.pop("KESVO_DATABASE", None)


def tearDownModule():
    SERVER.stop()
    shutil.rmtree(ROOT, ignore_errors=True)


class Bench:
    """A folder with the calibration file, the plans and a log."""

    def __init__(self, name):
        self.dir = os.path.join(ROOT, name)
        os.makedirs(self.dir)
        shutil.copy(CALIBRATION, self.dir)
        self.plan = self.write("db.plan", PLAN)
        self.failing = self.write("failing.plan", FAILING_PLAN)
        self.log = os.path.join(self.dir, "line.csv")

    def write(self, name, text):
        path = os.path.join(self.dir, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def kesvoplan(self, *args, env=None):
        return subprocess.run([*LAUNCHER, PROGRAM, *args], cwd=self.dir, env=env or ENV,
                              capture_output=True, text=True, timeout=300)

    def run(self, unit, *extra, plan=None, env=None):
        return self.kesvoplan(plan or self.plan, "--unit", unit, "--report", self.log,
                              "--no-prompts", *extra, env=env)

    def rows(self):
        with open(self.log, encoding="utf-8", newline="") as f:
            return list(csv.DictReader(f))

    def pending(self):
        path = self.log + ".pending"
        if not os.path.exists(path):
            return ""
        with open(path) as f:
            return f.read()


def clear_tables():
    SERVER.sql("DROP TABLE IF EXISTS kesvo_checks; DROP TABLE IF EXISTS kesvo_runs;")


def database_runs():
    """Every run in the database as the log's rows would give it."""
    runs = {}
    for run_id, run_time, unit, plan, sha, station, verdict in SERVER.sql(
            "SELECT run_id, run_time, unit, plan_name, plan_sha256, station, verdict FROM kesvo_runs"):
        runs[run_id] = {"head": (run_time, unit, plan, sha, station, verdict), "checks": []}
    for run_id, position, step, check, measured, low, high, verdict in SERVER.sql(
            "SELECT run_id, row_position, step, check_name, measured, low_limit, high_limit, verdict "
            "FROM kesvo_checks ORDER BY run_id, row_position"):
        runs[run_id]["checks"].append((step, check, measured, low, high, verdict))
    return runs


def from_counts(lines):
    """A summary's text from its counts on: the source's name (wrapped where
    long) left out."""
    return lines[next(i for i, line in enumerate(lines) if line.startswith("  rows")):]


def log_runs(rows):
    runs = {}
    for row in rows:
        run = runs.setdefault(row["run"], {"checks": []})
        if row["check"] == "verdict" and row["step"] == "":
            run["head"] = (row["time"], row["unit"], row["plan"], row["plan_sha256"],
                           row["station"], row["verdict"])
        else:
            number = lambda text: "" if text == "" else float(text)
            run["checks"].append((row["step"], row["check"], number(row["measured"]),
                                  number(row["low"]), number(row["high"]), row["verdict"]))
    return runs


class ResultsDatabase(unittest.TestCase):
    def setUp(self):
        clear_tables()

    def assertArrivedWhole(self, rows, count=None):
        """The database holds exactly the logged runs, each row as the log has it."""
        logged = log_runs(rows)
        stored = database_runs()
        if count is not None:
            self.assertEqual(len(logged), count)
        self.assertEqual(sorted(stored), sorted(logged))
        for run_id, run in logged.items():
            self.assertEqual(stored[run_id]["head"], run["head"], run_id)
            checks = [(s, c, "" if m == "" else float(m), "" if lo == "" else float(lo),
                       "" if hi == "" else float(hi), v)
                      for s, c, m, lo, hi, v in stored[run_id]["checks"]]
            self.assertEqual(checks, run["checks"], run_id)

    def test_runs_of_kesvoplan_arrive_whole_with_hostile_text_as_text(self):
        bench = Bench("whole")
        units = ["SN-0001", "x'); DROP TABLE kesvo_runs;--", "Pr\u00fcf-\u00e4\u00f6 \"quoted\", comma"]
        for unit in units:
            result = bench.run(unit, "--database", DSN)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stderr, "")
        self.assertArrivedWhole(bench.rows(), count=3)
        stored_units = sorted(r[0] for r in SERVER.sql("SELECT unit FROM kesvo_runs"))
        self.assertEqual(stored_units, sorted(units))
        steps = {r[0] for r in SERVER.sql("SELECT DISTINCT step FROM kesvo_checks")}
        self.assertEqual(steps, {"Mic1 '); DELETE FROM kesvo_checks;-- at 1 kHz"})
        self.assertEqual(len(bench.rows()), 9)

    def window_runs_arrive_whole_and_a_miss_is_one_line_of_its_panel(self):
        bench = Bench("window")
        env = dict(ENV, KESVO_DATABASE=DSN)
        result = subprocess.run([WINDOW_RUN, bench.plan, "SN-W1", "x'); DROP TABLE kesvo_runs;--"],
                                cwd=bench.dir, env=env, capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn("database", result.stdout)
        # The window logs beside the plan.
        with open(os.path.join(bench.dir, "db.results.csv"), encoding="utf-8", newline="") as f:
            self.assertArrivedWhole(list(csv.DictReader(f)), count=2)
        # A database away shows as one line of the window's result panel.
        result = subprocess.run([WINDOW_RUN, bench.plan, "SN-W3"], cwd=bench.dir,
                                env=dict(ENV, KESVO_DATABASE="DSN=absent_window"),
                                capture_output=True, text=True, timeout=120)
        missed = [line for line in result.stdout.splitlines() if "absent_window" in line]
        self.assertEqual(len(missed), 1, result.stdout)
        self.assertIn("not written to the results database DSN=absent_window:", missed[0])
        self.assertEqual(result.stdout.splitlines()[0], "PASS  Database check")

    def four_processes_of_100_runs_arrive_as_400_whole_runs(self):
        bench = Bench("four")
        script = ("for i in $(seq 1 100); do \"$0\" \"$1\" --unit \"$2-$i\" --report \"$3\" "
                  "--no-prompts --database %s >/dev/null 2>>\"$3.err\" || exit 1; done" % DSN)
        writers = [subprocess.Popen(["sh", "-c", script, PROGRAM, bench.plan, "P%d" % n, bench.log],
                                    cwd=bench.dir, env=ENV) for n in range(4)]
        for writer in writers:
            self.assertEqual(writer.wait(timeout=600), 0)
        with open(bench.log + ".err") as f:
            self.assertEqual(f.read(), "")
        self.assertArrivedWhole(bench.rows(), count=400)
        self.assertEqual(SERVER.sql("SELECT COUNT(*) FROM kesvo_checks"), [["800"]])

    def test_a_server_away_keeps_the_run_pending_until_the_next_run_or_upload(self):
        bench = Bench("away")
        self.assertEqual(bench.run("SN-1", "--database", DSN).returncode, 0)
        SERVER.stop()
        try:
            away = bench.run("SN-2", "--database", DSN)
            away_failing = bench.run("SN-3", "--database", DSN, plan=bench.failing)
        finally:
            SERVER.start()
        # The exit status stays the verdict's; one line says what happened.
        self.assertEqual(away.returncode, 0)
        self.assertEqual(away_failing.returncode, 1)
        for result in (away, away_failing):
            lines = result.stderr.splitlines()
            self.assertEqual(len(lines), 1, result.stderr)
            self.assertIn("was not written to the results database " + DSN, lines[0])
            self.assertIn("kept pending in " + bench.log + ".pending", lines[0])
        print("\nWhat an operator sees with the server away:\n" + away.stderr, file=sys.stderr)
        logged = log_runs(bench.rows())
        self.assertEqual(len(logged), 3)
        pending = bench.pending().splitlines()
        self.assertEqual(len(pending), 2)
        # Each pending line names a run of the log and the offset of its first row.
        with open(bench.log, "rb") as f:
            text = f.read()
        for line in pending:
            run_id, offset = line.split(" ")
            row = text[int(offset):text.index(b"\n", int(offset))].decode()
            self.assertTrue(row.endswith("," + run_id), row)
        self.assertEqual(len(database_runs()), 1)
        # The next run that reaches the database sends them first.
        back = bench.run("SN-4", "--database", DSN)
        self.assertEqual(back.stderr, "")
        self.assertEqual(bench.pending(), "")
        self.assertArrivedWhole(bench.rows(), count=4)
        # Away again: --upload sends it, twice sends it once.
        SERVER.stop()
        try:
            self.assertEqual(bench.run("SN-5", "--database", DSN).returncode, 0)
        finally:
            SERVER.start()
        self.assertNotEqual(bench.pending(), "")
        first = bench.kesvoplan("--upload", bench.log, "--database", DSN)
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertEqual(first.stdout, "1 runs sent to the results database %s, 4 there already\n" % DSN)
        self.assertEqual(bench.pending(), "")
        self.assertArrivedWhole(bench.rows(), count=5)

    def test_the_summary_of_varied_uploaded_runs_is_the_summary_of_the_log(self):
        """Figures that differ from run to run (many digits, negative, open
        limits, a figure missing), failures, retests on another station and
        an aborted run: the CSV summary's shortest exact figures show any bit
        a database round trip would change."""
        bench = Bench("varied")
        header = ("time,unit,plan,step,check,measured,low,high,verdict,station,software,module,"
                  "plan_sha256,calibration_sha256,run\n")
        rows = []
        state = 12345
        def next_value():
            nonlocal state
            state = (state * 1103515245 + 12345) % 2**31
            return state / 2**31
        for n in range(40):
            run_id = "%032x" % (0xabc0000 + n)
            unit = "SN-%d" % (n % 13)
            station = "A" if n % 3 else "B"
            stamp = "2026-12-18T%02d:%02d:00.%03dZ" % (8 + n // 20, n % 60, n)
            head = (stamp, unit, "Varied plan")
            level = 90 + (next_value() - 0.5) * 21
            tail = (station, "Sw 1", "Module 1", "0123456789abcdef", "none", run_id)
            checks = [("Mic1", "tone level at 1000 Hz", repr(level), "80", "100",
                       "PASS" if 80 <= level <= 100 else "FAIL"),
                      ("Mic1", "response", repr(-next_value() * 3.3333333333333335), "-3", "3",
                       "PASS"),
                      ("Mic1", "thd", "" if n % 7 == 0 else "%.2f" % (next_value() * 2), "", "1.5",
                       "FAIL" if n % 7 == 0 else "PASS")]
            verdict = "ABORTED" if n == 17 else ("FAIL" if any(c[5] == "FAIL" for c in checks) else "PASS")
            for check in checks:
                rows.append(",".join(head + check + tail))
            rows.append(",".join(head + ("", "verdict", "", "", "", verdict) + tail))
        with open(bench.log, "w", encoding="utf-8") as f:
            f.write(header + "\n".join(rows) + "\n")
        upload = bench.kesvoplan("--upload", bench.log, "--database", DSN)
        self.assertEqual(upload.stdout, "40 runs sent to the results database %s, 0 there already\n" % DSN)
        all_options = [["--csv"], ["--csv", "--station", "B"], ["--csv", "--since", "2026-12-18T08:30"], []]
        if LAUNCHER:
            # The summariser is the Linux one's code; under Wine what is new is
            # reading the rows back through odbc32, which one form shows.
            all_options = [["--csv", "--station", "B"]]
        for options in all_options:
            with self.subTest(options=options):
                from_log = bench.kesvoplan("--summary", bench.log, *options).stdout.splitlines()
                from_database = bench.kesvoplan("--summary", "--database", DSN, *options).stdout.splitlines()
                if "--csv" not in options:
                    from_log, from_database = from_counts(from_log), from_counts(from_database)
                self.assertEqual(from_database, from_log)
                self.assertGreater(len(from_log), 3)

    def test_the_command_line_over_the_environment_over_the_plan(self):
        bench = Bench("order")
        plan = bench.write("named.plan", "database: DSN=absent_plan\n" + PLAN)
        cases = [  # option, environment, the database that missed the run (None: it arrived)
            (None, None, "DSN=absent_plan"),
            (None, DSN, None),
            ("DSN=absent_option", DSN, "DSN=absent_option"),
            (DSN, "DSN=absent_environment", None),
        ]
        for number, (option, environment, missed) in enumerate(cases):
            with self.subTest(option=option, environment=environment):
                clear_tables()
                if os.path.exists(bench.log + ".pending"):
                    os.remove(bench.log + ".pending")
                env = dict(ENV, KESVO_DATABASE=environment) if environment else ENV
                result = bench.run("SN-%d" % number, *(["--database", option] if option else []),
                                   plan=plan, env=env)
                self.assertEqual(result.returncode, 0)
                if missed:
                    self.assertIn("not written to the results database " + missed + ":", result.stderr)
                else:
                    self.assertEqual(result.stderr, "")
                    self.assertEqual(SERVER.sql("SELECT unit FROM kesvo_runs"), [["SN-%d" % number]])

    def test_upload_twice_sends_each_run_once(self):
        bench = Bench("upload")
        for unit in ("U-1", "U-2", "U-3"):
            self.assertEqual(bench.run(unit).returncode, 0)
        env = dict(ENV, KESVO_DATABASE=DSN)
        first = bench.kesvoplan("--upload", bench.log, env=env)
        second = bench.kesvoplan("--upload", bench.log, env=env)
        self.assertEqual(first.stdout, "3 runs sent to the results database %s, 0 there already\n" % DSN)
        self.assertEqual(second.stdout, "0 runs sent to the results database %s, 3 there already\n" % DSN)
        self.assertArrivedWhole(bench.rows(), count=3)

    def test_a_connection_text_with_a_password_is_refused_and_never_shown(self):
        bench = Bench("password")
        texts = ["DSN=kesvo_test;PWD=" + SECRET, "DSN=kesvo_test; pwd = " + SECRET + ";",
                 "Password=" + SECRET + ";DSN=kesvo_test", "DSN=kesvo_test;UID=postgres;PassWord=" + SECRET]
        if LAUNCHER:
            texts = texts[:2]  # each emulated start costs seconds
        for text in texts:
            plan = bench.write("secret.plan", "database: " + text + "\n" + PLAN)
            cases = {
                "option": bench.run("SN-1", "--database", text),
                "environment": bench.run("SN-1", env=dict(ENV, KESVO_DATABASE=text)),
                "plan": bench.run("SN-1", plan=plan),
                "summary": bench.kesvoplan("--summary", "--database", text),
                "upload": bench.kesvoplan("--upload", bench.log, "--database", text),
            }
            for where, result in cases.items():
                with self.subTest(text=text, where=where):
                    self.assertEqual(result.returncode, 2)
                    self.assertIn("password", result.stderr)
                    self.assertNotIn(SECRET, result.stdout + result.stderr)
        # Nothing was logged or kept pending, and no file but the plan holds it.
        for path in glob.glob(os.path.join(bench.dir, "*")):
            if not path.endswith("secret.plan"):
                with open(path, encoding="utf-8", errors="replace") as f:
                    self.assertNotIn(SECRET, f.read(), path)
        self.assertEqual(bench.rows() if os.path.exists(bench.log) else [], [])
        self.assertEqual(SERVER.sql("SELECT to_regclass('kesvo_runs') IS NULL"), [["t"]])

    def test_the_summary_of_the_database_is_the_summary_of_the_log(self):
        bench = Bench("summary")
        runs = [("SN-1", "A", bench.failing), ("SN-1", "A", bench.plan), ("SN-2", "A", bench.plan),
                ("SN-3", "B", bench.plan), ("SN-3", "B", bench.failing), ("SN-4", "B", bench.failing)]
        for unit, station, plan in runs:
            self.assertIn(bench.run(unit, "--station", station, "--database", DSN, plan=plan).returncode,
                          (0, 1))
        times = sorted({row["time"] for row in bench.rows()})
        filters = [[], ["--station", "A"], ["--station", "B"], ["--since", times[2]],
                   ["--until", times[3]], ["--csv"], ["--station", "B", "--csv"]]
        if LAUNCHER:
            filters = [["--station", "A"]]  # each emulated start costs seconds
        for options in filters:
            with self.subTest(options=options):
                from_log = bench.kesvoplan("--summary", bench.log, *options)
                from_database = bench.kesvoplan("--summary", "--database", DSN, *options)
                self.assertEqual(from_log.returncode, 0, from_log.stderr)
                self.assertEqual(from_database.returncode, 0, from_database.stderr)
                log_lines = from_log.stdout.splitlines()
                database_lines = from_database.stdout.splitlines()
                if "--csv" not in options:
                    # The source's name (wrapped where long) before the counts.
                    self.assertEqual(database_lines[0], "Results log: database " + DSN)
                    log_lines, database_lines = from_counts(log_lines), from_counts(database_lines)
                self.assertEqual(database_lines, log_lines)
                if not options:
                    print("\n--summary of the log:\n" + from_log.stdout +
                          "\n--summary --database:\n" + from_database.stdout, file=sys.stderr)

    # The window's run is a Linux program here, and 400 emulated process
    # starts would take too long: a Windows build runs the rest.
    if WINDOW_RUN:
        test_runs_of_the_window_arrive_whole_and_a_miss_is_one_line_of_its_panel = \
            window_runs_arrive_whole_and_a_miss_is_one_line_of_its_panel
    if not LAUNCHER:
        test_four_processes_of_100_runs_arrive_as_400_whole_runs = \
            four_processes_of_100_runs_arrive_as_400_whole_runs


def measure_cost(runs):
    """The time a run's database write adds (KesvoPlan with and without it,
    medians of `runs`), and --upload's time a run; printed, not checked."""
    setUpModule()
    try:
        bench = Bench("cost")
        def median_run(extra):
            times = []
            for i in range(runs):
                start = time.perf_counter()
                bench.run("C-%d" % i, *extra)
                times.append(time.perf_counter() - start)
            return statistics.median(times)
        without, with_database = median_run([]), median_run(["--database", DSN])
        count = len({row["run"] for row in bench.rows()})
        clear_tables()
        start = time.perf_counter()
        bench.kesvoplan("--upload", bench.log, "--database", DSN)
        upload = time.perf_counter() - start
        print("KesvoPlan run: median %.1f ms without the database, %.1f ms with it; "
              "--upload of %d runs: %.2f ms a run" % (without * 1e3, with_database * 1e3, count,
                                                        upload * 1e3 / count))
    finally:
        tearDownModule()


if __name__ == "__main__":
    missing = missing_packages()
    if missing:
        print("SKIPPED: the results database's tests need " + ", ".join(missing) +
              " (scripts/setup installs them)")
        sys.exit(77)
    if len(sys.argv) == 3 and sys.argv[1] == "--cost":
        measure_cost(int(sys.argv[2]))  # by hand: --cost 100
    else:
        unittest.main(verbosity=2)
