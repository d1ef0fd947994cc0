#!/usr/bin/python3
"""The print dialog through the accessibility tree: with no printer stored, a person's test print from the settings
opens the program's own print dialog; they choose the PDF-writing queue of a private CUPS spooler, ask for two
copies and print; a second test print cancelled with Escape says nothing.

The spooler (scripts/cups-pdf-queue) runs for this scenario only and the program is pointed at it; where it cannot
start the scenario is skipped, saying why. Afterwards the spooler's page log must show one job of two copies.

Usage: /usr/bin/python3 print_test.py --program build/bin/marqen --cli build/bin/marqen-cli --repo REPOSITORY
                                      [--artifacts DIR]
Exit codes: 0 passed, 1 failed (screenshot, tree and program log in the artifacts folder), 77 skipped.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import marqen_a11y  # noqa: E402

QUEUE = "MarqenPDF"
TEST_DOCUMENT = "Marqen Print Test"


class Spooler:
    """The private CUPS spooler with its PDF queue, started before the program and stopped after it."""

    def __init__(self, repo):
        self.script = os.path.join(repo, "scripts", "cups-pdf-queue")
        self.folder = tempfile.mkdtemp(prefix="mq-")
        self.started = time.time()
        run = subprocess.run([self.script, self.folder], capture_output=True, text=True, timeout=60)
        self.values = dict(line.split("=", 1) for line in run.stdout.splitlines() if "=" in line)
        self.skip = None
        if run.returncode != 0 or "socket" not in self.values:
            self.skip = (run.stdout + run.stderr).strip() or "scripts/cups-pdf-queue failed"

    def stop(self):
        subprocess.run([self.script, "--stop", self.folder], timeout=30)
        # The queue writes into the user's own PDF folder: take away what this scenario printed.
        out = self.values.get("out")
        if out and os.path.isdir(out):
            for name in os.listdir(out):
                path = os.path.join(out, name)
                if "Print" in name and os.path.getmtime(path) >= self.started:
                    os.remove(path)
        shutil.rmtree(self.folder, ignore_errors=True)

    def jobs(self):
        """(impressions, title) of every job the spooler finished: its pages times its copies (the test page has one
        page, so its impressions are its copies)."""
        try:
            with open(self.values["pagelog"], encoding="utf-8") as log:
                lines = log.read().splitlines()
        except OSError:
            return []
        jobs = []
        for line in lines:
            fields = line.split("]", 1)[-1].split()
            if len(fields) >= 5 and fields[0] == "total":
                jobs.append((int(fields[1]), " ".join(fields[4:-2])))
        return jobs


SPOOLER = None


def open_settings(scenario):
    app = scenario.app
    app.click(app.find("tab", "الإعدادات", timeout=30))
    app.hover_away()
    app.find("label", "الطباعة والفواتير", timeout=20)
    # The printing panel's buttons are below the fold: the page is scrolled with the mouse wheel until they show.
    app._xdotool("mousemove", "--sync", str(app.display.width // 2), str(app.display.height // 2))

    def test_print_shown():
        if app.find_now("button", "اختبار الطباعة"):
            return True
        app._xdotool("click", "--repeat", "3", "5")
        return False

    marqen_a11y.wait_until(test_print_shown, 20, "the test print button after scrolling")
    app.hover_away()


def print_two_copies(scenario):
    app = scenario.app
    app.click(app.find("button", "اختبار الطباعة"))
    app.find("dialog", "طباعة", timeout=20)
    printer = app.find("combo box", "الطابعة")
    app.click(printer)
    app.click(app.find("menu item", QUEUE + " (افتراضية)", timeout=10))
    copies = app.find("spin button", "عدد النسخ")
    app.focus(copies)
    app.key("Up")
    marqen_a11y.wait_until(lambda: copies.queryValue().currentValue == 2, 10, "two copies")
    accept = next(b for b in app.find_all("button", "طباعة") if b.getRoleName() == "push button")
    app.click(accept)
    app.find("label", "أُرسلت صفحة اختبار الطباعة إلى الطابعة", timeout=30)
    marqen_a11y.wait_until(lambda: any(copies == 2 and TEST_DOCUMENT in title for copies, title in SPOOLER.jobs()),
                           60, "the spooler to finish a job of two copies")


def cancel_with_escape(scenario):
    app = scenario.app
    before = len(SPOOLER.jobs())
    app.click(app.find("button", "اختبار الطباعة"))
    app.find("dialog", "طباعة", timeout=20)
    app.key("Escape")
    marqen_a11y.wait_until(lambda: not app.find_now("dialog", "طباعة"), 10, "the dialog to close")
    time.sleep(1)
    errors = [name for name in app.names("label") if name.startswith("تعذر")]
    if errors:
        raise AssertionError("cancelling printed a failure: %s" % errors)
    if len(SPOOLER.jobs()) != before:
        raise AssertionError("a cancelled print reached the spooler")


def main():
    global SPOOLER
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--repo", required=True)
    known, _ = parser.parse_known_args()
    SPOOLER = Spooler(known.repo)
    if SPOOLER.skip:
        print("SKIPPED: no spooler to print to: " + SPOOLER.skip)
        return marqen_a11y.SKIP
    # The program lists and prints on this spooler only.
    os.environ["CUPS_SERVER"] = SPOOLER.values["socket"]
    try:
        return marqen_a11y.run_scenario(
            "print",
            [
                ("opening the settings", open_settings),
                ("printing two copies through the dialog", print_two_copies),
                ("cancelling a print", cancel_with_escape),
            ],
            "chose the PDF queue and two copies in the program's print dialog and printed; a cancelled print said "
            "nothing",
        )
    finally:
        SPOOLER.stop()


if __name__ == "__main__":
    sys.exit(main())
