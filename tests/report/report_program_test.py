#!/usr/bin/env python3
"""The real zerlith-report on histories made here: its table read back with Python's csv
module, its page opened in headless chromium, driven over the DevTools protocol on a pipe
(--remote-debugging-pipe: no port, no network), where a click on a heading sorts the table and
a click on a domain draws its charts.

Usage: report_program_test.py PATH/TO/zerlith-report
"""
import csv
import io
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = None
NAMES = ["PR", "百度权重", "百度快照", "百度收录", "谷歌收录", "搜搜收录", "雅虎外链", "百度外链", "谷歌外链"]
FALLBACKS = ["0", "超时", "首页不在前十", "0", "0", "0", "0", "0", "0"]
WAIT_SECONDS = 60


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def report_lines(values):
    return "".join(" %s：%s\r\n" % (name, value) for name, value in zip(NAMES, values)) + "\r\n"


def batch_block(domain, values):
    return " 域名： %s\r\n\r\n%s =====   报告完毕  =====\r\n\r\n" % (domain, report_lines(values))


def single_block(domain, values):
    return " 全面分析 %s\r\n\r\n%s =====   打完收工  =====\r\n\r\n" % (domain, report_lines(values))


RUN_FOOTER = " =====   打完收工  =====\r\n\r\n"


def values(pr, weight, indexed, snapshot="2012-3-4"):
    return [str(pr), str(weight), snapshot, str(indexed), "200", "300", "400", "500", "600"]


class Histories:
    """The two histories and the rows the program must take from them, in its order: the
    single history first, then the batch history."""

    def __init__(self):
        self.rows = []  # (run, order, domain, values)
        single = single_block("s.com", values(1, 2, 10)) + single_block("s.com", FALLBACKS)
        self.rows += [(1, 1, "s.com", values(1, 2, 10)), (2, 1, "s.com", FALLBACKS)]
        run3 = [("a.com", values(3, 1, 900)), ("b.cn", values(2, 5, 30)), ("中文.cn", values(1, 3, 4000))]
        broken = values(4, "6\r\n</a>，累", 800, 'say "hi", twice')
        run4 = [("a.com", broken), ("b.cn", FALLBACKS), ("中文.cn", values(2, 4, 4100))]
        run5 = [("a.com", values(5, 2, 1000)), ("b.cn", values(3, 7, 20)), ("中文.cn", values(2, "超时", 50))]
        batch = "".join(batch_block(d, v) for d, v in run3) + RUN_FOOTER
        batch += "typed by hand\r\n"
        batch += "".join(batch_block(d, v) for d, v in run4) + RUN_FOOTER
        batch += "".join(batch_block(d, v) for d, v in run5) + RUN_FOOTER
        batch += batch_block("a.com", values(9, 9, 9))[:60]  # the program closed in a run
        for run, blocks in ((3, run3), (4, run4), (5, run5)):
            self.rows += [(run, order, d, v) for order, (d, v) in enumerate(blocks, 1)]
        self.single = single.encode("gbk")
        self.batch = batch.encode("gbk")
        self.latest = run5


def expected_records(rows):
    return [["运行", "序号", "域名"] + NAMES] + [[str(r), str(o), d] + v for r, o, d, v in rows]


class ReportFolder:
    """A copy of the program in a folder of its own, with data/ beside it."""

    def __init__(self, histories):
        self.temp = tempfile.TemporaryDirectory()
        self.folder = self.temp.name
        self.program = os.path.join(self.folder, "zerlith-report")
        shutil.copy(PROGRAM, self.program)
        os.mkdir(os.path.join(self.folder, "data"))
        with open(os.path.join(self.folder, "data", "pr.txt"), "wb") as f:
            f.write(histories.single)
        with open(os.path.join(self.folder, "data", "pr2.txt"), "wb") as f:
            f.write(histories.batch)
        self.csv = os.path.join(self.folder, "reports", "history.csv")
        self.html = os.path.join(self.folder, "reports", "history.html")

    def run(self, *arguments, env=None):
        return subprocess.run([self.program, *arguments], capture_output=True, text=True,
                              env=env, timeout=WAIT_SECONDS)


class CsvTest(unittest.TestCase):
    def setUp(self):
        self.histories = Histories()
        self.report = ReportFolder(self.histories)

    def tearDown(self):
        self.report.temp.cleanup()

    def test_default_histories_give_the_rows_in_a_table_a_spreadsheet_reads(self):
        done = self.report.run("--no-open")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("Wrote " + self.report.csv, done.stdout)
        self.assertIn("Wrote " + self.report.html, done.stdout)
        self.assertIn("1 block(s) cut off before their footer, skipped: pr2.txt line", done.stdout)
        self.assertIn("1 line(s) outside any block, skipped: pr2.txt line 45", done.stdout)
        raw = read_bytes(self.report.csv)
        self.assertTrue(raw.startswith(b"\xef\xbb\xbf"))
        with open(self.report.csv, encoding="utf-8-sig", newline="") as f:
            records = list(csv.reader(f, strict=True))
        self.assertEqual(records, expected_records(self.histories.rows))
        # Every record ends in CR LF; line breaks inside a value are quoted with it.
        self.assertEqual(raw.count(b"\r\n"), len(records) + 1)
        self.assertNotIn(b"\n", raw.replace(b"\r\n", b""))
        self.assertIn('"say ""hi"", twice"'.encode(), raw)
        # The histories were only read.
        self.assertEqual(read_bytes(os.path.join(self.report.folder, "data", "pr2.txt")), self.histories.batch)
        self.assertEqual(sorted(os.listdir(os.path.join(self.report.folder, "data"))), ["pr.txt", "pr2.txt"])

    def test_histories_named_are_read_in_their_order_and_none_is_opened(self):
        data = os.path.join(self.report.folder, "data")
        done = self.report.run(os.path.join(data, "pr2.txt"))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        with open(self.report.csv, encoding="utf-8-sig", newline="") as f:
            records = list(csv.reader(f))
        batch_rows = [(r - 2, o, d, v) for r, o, d, v in self.histories.rows if r > 2]
        self.assertEqual(records, expected_records(batch_rows))

        missing = self.report.run(os.path.join(data, "none.txt"), os.path.join(data, "pr.txt"))
        self.assertEqual(missing.returncode, 1)
        self.assertIn("Cannot read " + os.path.join(data, "none.txt"), missing.stdout)
        self.assertEqual(self.report.run("--bogus").returncode, 2)

    def test_started_without_arguments_it_asks_the_desktop_to_show_the_page(self):
        bin_folder = os.path.join(self.report.folder, "bin")
        os.mkdir(bin_folder)
        asked = os.path.join(self.report.folder, "asked.txt")
        opener = os.path.join(bin_folder, "xdg-open")
        with open(opener, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s" "$1" > "%s.part" && mv "%s.part" "%s"\n' % (asked, asked, asked))
        os.chmod(opener, 0o755)
        env = dict(os.environ, PATH=bin_folder + os.pathsep + os.environ.get("PATH", ""))
        done = self.report.run(env=env)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        deadline = time.monotonic() + WAIT_SECONDS
        while not os.path.exists(asked) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(read_bytes(asked).decode(), self.report.html)


def live_members_of_group(group):
    """The processes of a process group that have not ended (zombies have: they hold no files)."""
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = read_bytes(os.path.join("/proc", entry, "stat")).decode(errors="replace")
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[2]) == group and fields[0] not in ("Z", "X"):
            members.append(int(entry))
    return members


class DevToolsPipe:
    """Chromium's DevTools protocol over --remote-debugging-pipe: JSON messages ended by a zero
    byte, commands on its descriptor 3, answers and events on its descriptor 4."""

    def __init__(self, url, profile):
        chromium = shutil.which("chromium") or shutil.which("chromium-browser")
        if chromium is None:
            raise RuntimeError("chromium is not installed (scripts/setup.sh installs it)")
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()

        def descriptors():
            # Copies first: a pipe's own descriptor may be 3 or 4 already.
            reading, writing = os.dup(to_browser_read), os.dup(from_browser_write)
            os.dup2(reading, 3)
            os.dup2(writing, 4)

        self.process = subprocess.Popen(
            [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--remote-debugging-pipe",
             "--user-data-dir=" + profile, "--window-size=1280,900", "--no-first-run", "about:blank"],
            preexec_fn=descriptors, close_fds=False, start_new_session=True,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        target = next(t for t in self.call("Target.getTargets")["targetInfos"] if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=target["targetId"], flatten=True)["sessionId"]
        self.call("Page.enable", session=True)
        self.call("Page.navigate", session=True, url=url)
        self.wait_for_event("Page.loadEventFired")

    def close(self):
        # Chromium's helpers (zygote, renderer, GPU and network services) write into the
        # profile until they end; the profile's folder is removed after this, so all of them
        # must be gone, not only the browser's own process. Asked to close, the browser ends
        # them; the process group (a session of its own) catches any it left behind.
        try:
            self.call("Browser.close")
        except (OSError, RuntimeError):
            pass
        try:
            self.process.wait(timeout=WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            pass
        group = self.process.pid
        try:
            os.killpg(group, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()
        deadline = time.monotonic() + WAIT_SECONDS
        while live_members_of_group(group) and time.monotonic() < deadline:
            time.sleep(0.05)
        os.close(self.to_browser)
        os.close(self.from_browser)

    def read_message(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_browser, 65536)
            if not chunk:
                raise RuntimeError("chromium closed its pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=False, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            answer = self.read_message()
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError("%s: %s" % (method, answer["error"]))
                return answer["result"]
            self.events.append(answer)

    def wait_for_event(self, method):
        while True:
            for event in self.events:
                if event.get("method") == method:
                    self.events.remove(event)
                    return event
            self.events.append(self.read_message())

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", session=True, expression=expression,
                           returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError(json.dumps(result["exceptionDetails"]))
        return result["result"].get("value")

    def click(self, selector):
        """A real click of the mouse at the middle of the element."""
        box = self.evaluate("(() => { const e = document.querySelector(%s); e.scrollIntoView({block: 'center'});"
                            " const r = e.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()"
                            % json.dumps(selector))
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", session=True, type=kind, x=box[0], y=box[1],
                      button="left", clickCount=1)


def plotted(value):
    return re.fullmatch(r"[ \t\r\n]*\d+(\.\d+)?[ \t\r\n]*", value) is not None


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.histories = Histories()
        cls.report = ReportFolder(cls.histories)
        done = cls.report.run("--no-open")
        assert done.returncode == 0, done.stdout + done.stderr
        cls.browser = DevToolsPipe("file://" + cls.report.html, os.path.join(cls.report.folder, "profile"))

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.report.temp.cleanup()

    def table_column(self, column):
        return self.browser.evaluate(
            "[...document.querySelectorAll('#latest tbody tr')].map(r => r.cells[%d].textContent)" % column)

    def test_the_latest_run_is_a_table_that_a_click_on_a_heading_sorts(self):
        latest = self.histories.latest
        self.assertEqual(self.table_column(1), [d for d, _ in latest])
        self.assertEqual(self.table_column(2), [v[0] for _, v in latest])
        indexed = NAMES.index("百度收录") + 2
        self.browser.click("#latest thead th:nth-child(%d)" % (indexed + 1))
        by_indexed = sorted(latest, key=lambda row: int(row[1][3]))
        self.assertEqual(self.table_column(1), [d for d, _ in by_indexed])
        self.browser.click("#latest thead th:nth-child(%d)" % (indexed + 1))
        self.assertEqual(self.table_column(1), [d for d, _ in reversed(by_indexed)])
        # Numbers before texts: 超时 comes last whichever way.
        weight = NAMES.index("百度权重") + 2
        self.browser.click("#latest thead th:nth-child(%d)" % (weight + 1))
        self.assertEqual(self.table_column(weight), ["2", "7", "超时"])

    def test_a_click_on_a_domain_shows_its_history_with_a_point_for_each_number(self):
        for domain in ("a.com", "b.cn", "中文.cn"):
            row = [d for d, _ in self.histories.latest].index(domain) + 1
            self.browser.click("#latest tbody tr:nth-child(%d) td.domain a" % row)
            section = self.browser.evaluate("location.hash")
            self.assertRegex(section, r"^#d\d+$")
            deadline = time.monotonic() + WAIT_SECONDS
            while self.browser.evaluate("document.querySelector('%s .charts').dataset.drawn" % section) != "true":
                self.assertLess(time.monotonic(), deadline, "the charts of %s were not drawn" % domain)
            self.assertEqual(self.browser.evaluate("document.querySelector('%s h3').textContent" % section), domain)
            charts = self.browser.evaluate(
                "[...document.querySelectorAll('%s svg.chart')].map(s => [s.dataset.metric,"
                " s.querySelectorAll('circle').length,"
                " (s.querySelector('path.line')?.getAttribute('d') || '').split('M').length - 1])" % section)
            history = [v for _, _, d, v in self.histories.rows if d == domain]
            expected = []
            for metric, name in enumerate(NAMES):
                shown = [plotted(v[metric]) for v in history]
                segments = sum(1 for i, s in enumerate(shown) if s and (i == 0 or not shown[i - 1]))
                expected.append([name, sum(shown), segments])
            self.assertEqual(charts, expected, domain)


class LongHistoryPageTest(unittest.TestCase):
    """Forty domains over twenty runs: the first histories are drawn at load, the last only
    once they come into view."""

    def test_a_history_out_of_view_is_drawn_when_its_link_is_followed(self):
        histories = Histories()
        domains = ["site%02d.example.com" % d for d in range(40)]
        batch = ""
        for run in range(20):
            batch += "".join(batch_block(d, values(run % 7, run % 3, 100 + run * i)) for i, d in enumerate(domains)) + RUN_FOOTER
        histories.batch = batch.encode("gbk")
        histories.single = b""
        report = ReportFolder(histories)
        try:
            done = report.run("--no-open")
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            browser = DevToolsPipe("file://" + report.html, os.path.join(report.folder, "profile"))
            try:
                drawn = browser.evaluate("[...document.querySelectorAll('.charts')].map(b => b.dataset.drawn === 'true')")
                self.assertTrue(drawn[0])
                self.assertFalse(drawn[-1])
                browser.click("nav.domains a:last-child")
                deadline = time.monotonic() + WAIT_SECONDS
                while browser.evaluate("document.querySelector('#d39 .charts').dataset.drawn") != "true":
                    self.assertLess(time.monotonic(), deadline, "the last history was not drawn")
                self.assertEqual(browser.evaluate("[...document.querySelectorAll('#d39 svg.chart')]"
                                                  ".map(s => s.querySelectorAll('circle').length)"),
                                 [20, 20, 0, 20, 20, 20, 20, 20, 20])
            finally:
                browser.close()
        finally:
            report.temp.cleanup()


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
