#!/usr/bin/python3
"""The collections scenario: a person opens today's collections from the home overview, sends a reminder to the
late customer by WhatsApp (the link the program hands the platform is captured by a stand-in for xdg-open),
records the customer's payment from the list, and sees the customer leave the list.

The customer and an installment that fell due ten days ago are made with marqen-cli before the program starts.

Usage: /usr/bin/python3 collections_test.py --program build/bin/marqen --cli build/bin/marqen-cli --repo REPOSITORY
                                            [--artifacts DIR]
Exit codes: 0 passed, 1 failed (screenshot, tree and program log in the artifacts folder), 77 skipped.
"""

import datetime
import os
import stat
import sys
import tempfile
import urllib.parse
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import marqen_a11y  # noqa: E402

# Latin letters: the input tool drops some Arabic ones.
CUSTOMER = "Karim Collect " + uuid.uuid4().hex[:4]
PHONE = "01001234567"
NUMBER = "201001234567"
AMOUNT = "300"
# The stand-in for the platform's link opener writes each link it gets to this file.
OPENED = os.path.join(tempfile.mkdtemp(prefix="marqen-a11y-opener-"), "opened.txt")


def install_opener():
    """An xdg-open first on PATH, which Qt's desktop services start for a web link, noting the link."""
    folder = os.path.dirname(OPENED)
    script = os.path.join(folder, "xdg-open")
    with open(script, "w", encoding="utf-8") as f:
        f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % OPENED)
    os.chmod(script, os.stat(script).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
    os.environ["PATH"] = folder + os.pathsep + os.environ.get("PATH", "")


def prepare(scenario):
    customer = scenario.cli_run("customer", "add", CUSTOMER, "--phone", PHONE)["id"]
    due = datetime.date.today() - datetime.timedelta(days=10)
    scenario.cli_run("invoice", "add", "--customer", customer, "--total", AMOUNT, "--method", "installments",
                     "--months", "1", "--date", (due - datetime.timedelta(days=5)).isoformat(),
                     "--first-due", due.isoformat())


def customer_row(app):
    """The customer's row of today's list: a link in some layouts, a list item in the table."""
    return app.find_now("link", CUSTOMER) or app.find_now("list item", CUSTOMER)


def open_today(scenario):
    app = scenario.app
    app.click(app.find("button", "تحصيلات اليوم", timeout=30))
    app.hover_away()
    marqen_a11y.wait_until(lambda: customer_row(app), 30, "the customer in today's list")


def remind(scenario):
    app = scenario.app
    app.click(app.find("button", "تذكير", timeout=20))
    app.find("dialog", "تذكير العميل", timeout=20)
    app.click(app.find("button", "فتح واتساب", timeout=20))
    marqen_a11y.wait_until(lambda: os.path.exists(OPENED) and open(OPENED, encoding="utf-8").read().strip(), 20,
                           "the program to hand a link to the platform")
    link = open(OPENED, encoding="utf-8").read().split()[0]
    parts = urllib.parse.urlsplit(link)
    if (parts.scheme, parts.netloc, parts.path) != ("https", "wa.me", "/" + NUMBER):
        raise AssertionError("the link %r does not open a chat with %s" % (link, NUMBER))
    text = urllib.parse.parse_qs(parts.query).get("text", [""])[0]
    if CUSTOMER not in text or "300.00" not in text:
        raise AssertionError("the reminder %r lacks the customer's name or the amount" % text)
    app.click(app.find("button", "إغلاق"))
    marqen_a11y.wait_until(lambda: not app.find_now("button", "فتح واتساب"), 10, "the reminder to close")


def record_payment(scenario):
    app = scenario.app
    app.click(app.find("button", "تسجيل دفعة", timeout=20))
    app.focus(app.find("field", "مبلغ الدفعة", timeout=30))
    app.type(AMOUNT)
    app.click(app.find("button", "حفظ الدفعة"))
    marqen_a11y.wait_until(lambda: not app.find_now("button", "حفظ الدفعة"), 30, "the payment form to close")


def gone_from_overdue(scenario):
    app = scenario.app
    marqen_a11y.wait_until(lambda: not customer_row(app), 30, "the customer to leave today's list")
    app.find("label", "لا يوجد عملاء عليهم مستحقات اليوم", timeout=20)


def main():
    install_opener()
    return marqen_a11y.run_scenario(
        "collections",
        [
            ("opening today's collections", open_today),
            ("sending a reminder by WhatsApp", remind),
            ("recording the payment from the list", record_payment),
            ("seeing the customer leave the list", gone_from_overdue),
        ],
        "opened today's collections, sent a WhatsApp reminder, recorded the payment and saw the customer leave",
        prepare=prepare,
    )


if __name__ == "__main__":
    sys.exit(main())
