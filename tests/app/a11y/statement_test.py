#!/usr/bin/python3
"""The statement scenario through the accessibility tree: a person opens a customer's statement, chooses last
month with the date pickers and exports it as a PDF to the place the save dialog offers, then opens nothing.

The customer, an invoice and a payment of last month and an invoice of this month are made with marqen-cli on
the program's own ledger before it starts; the saved PDF is read back with pdftotext afterwards.

Usage: /usr/bin/python3 statement_test.py --program build/bin/marqen --cli build/bin/marqen-cli --repo REPOSITORY
                                          [--artifacts DIR]
Exit codes: 0 passed, 1 failed (screenshot, tree and program log in the artifacts folder), 77 skipped.
"""

import datetime
import os
import shutil
import subprocess
import sys
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import marqen_a11y  # noqa: E402

# Latin letters: the input tool drops some Arabic ones.
CUSTOMER = "Karim Statement " + uuid.uuid4().hex[:4]
ARABIC_MONTHS = ["يناير", "فبراير", "مارس", "أبريل", "مايو", "يونيو", "يوليو", "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر",
                 "ديسمبر"]
# Last month: an invoice of 750.00 and a payment of 200.00; this month: an invoice of 300.00 left out.
LAST_MONTH_INVOICE = "750.00"
LAST_MONTH_PAYMENT = "200.00"
THIS_MONTH_INVOICE = "300.00"
SAVED_NAME = "Marqen_Statement.pdf"


def last_month():
    first_of_this = datetime.date.today().replace(day=1)
    last = first_of_this - datetime.timedelta(days=1)
    return last.replace(day=1), last


def day_name(day):
    """A day's cell in the date picker is announced as "1 نوفمبر 2026"."""
    return "%d %s %d" % (day.day, ARABIC_MONTHS[day.month - 1], day.year)


def prepare(scenario):
    start, end = last_month()
    customer = scenario.cli_run("customer", "add", CUSTOMER)["id"]
    scenario.cli_run("invoice", "add", "--customer", customer, "--total", LAST_MONTH_INVOICE, "--method", "credit",
                     "--date", start.replace(day=10).isoformat())
    scenario.cli_run("payment", "add", "--customer", customer, "--amount", LAST_MONTH_PAYMENT, "--date",
                     end.replace(day=20).isoformat())
    scenario.cli_run("invoice", "add", "--customer", customer, "--total", THIS_MONTH_INVOICE, "--method", "credit",
                     "--date", datetime.date.today().isoformat())


def open_statement(scenario):
    app = scenario.app
    app.click(app.find("tab", "العملاء", timeout=30))
    app.hover_away()
    app.focus(app.find("field", "ابحث باسم العميل أو رقم الهاتف"))
    app.type(CUSTOMER.split(" ")[-1])
    person = marqen_a11y.wait_until(
        lambda: app.find_now("link", CUSTOMER) or app.find_now("list item", CUSTOMER), 20, "the customer in the list"
    )
    app.click(person)
    app.hover_away()
    app.click(app.find("button", "كشف حساب", timeout=20))
    app.hover_away()
    app.find("button", "تصدير PDF", timeout=20)


def pick_day(app, field_label, day):
    field = marqen_a11y.wait_until(
        lambda: next((b for b in app.find_all("button") if b.name.startswith(field_label + ": ")), None),
        20,
        "the date field %r" % field_label,
    )
    app.click(field)
    app.click(app.find("button", "الشهر السابق"))
    app.click(app.find("button", day_name(day)))
    marqen_a11y.wait_until(lambda: not app.find_now("button", "الشهر السابق"), 10, "the date picker to close")


def choose_last_month(scenario):
    app = scenario.app
    start, end = last_month()
    pick_day(app, "من", start)
    pick_day(app, "إلى", end)
    app.click(app.find("button", "عرض"))
    # Last month's two movements, not this month's invoice.
    marqen_a11y.wait_until(lambda: "2 حركات" in app.names("label"), 20, "the statement of last month's two movements")
    labels = app.names("label")
    if any(THIS_MONTH_INVOICE in name for name in labels):
        raise AssertionError("this month's invoice is listed in last month's statement")


def export_pdf(scenario):
    app = scenario.app
    app.click(app.find("button", "تصدير PDF"))
    # The save dialog opens in the documents folder with the document's name filled in. Qt Quick's own dialog
    # (no portal here) labels its accept button "Open" even when it saves.
    app.find("dialog", "حفظ الملف", timeout=30)
    save = marqen_a11y.wait_until(
        lambda: next((app.find_now("button", name) for name in ("حفظ", "احفظ", "Save", "افتح", "Open")
                      if app.find_now("button", name)), None),
        10,
        "the save dialog's accept button",
    )
    app.click(save)
    expected = os.path.join(scenario.documents, SAVED_NAME)
    app.find("label", expected, timeout=30)
    app.find("button", "فتح الملف")
    app.click(app.find("button", "إغلاق"))
    marqen_a11y.wait_until(lambda: not app.find_now("button", "فتح الملف"), 10, "the saved-file dialog to close")


def check_pdf(scenario):
    path = os.path.join(scenario.documents, SAVED_NAME)
    if not os.path.exists(path):
        return "no PDF at %s; the folder holds %s" % (path, os.listdir(scenario.documents))
    if not shutil.which("pdftotext"):
        return None if open(path, "rb").read(5) == b"%PDF-" else "%s is not a PDF" % path
    text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True, timeout=60).stdout
    for wanted in (CUSTOMER, LAST_MONTH_INVOICE, LAST_MONTH_PAYMENT):
        if wanted not in text:
            return "the exported statement lacks %r:\n%s" % (wanted, text)
    if THIS_MONTH_INVOICE in text:
        return "the exported statement of last month lists this month's invoice"
    return None


def main():
    return marqen_a11y.run_scenario(
        "statement",
        [
            ("opening the customer's statement", open_statement),
            ("choosing last month", choose_last_month),
            ("exporting the PDF", export_pdf),
        ],
        "opened a customer's statement for last month and exported it as a PDF where the save dialog offered",
        prepare=prepare,
        verify=check_pdf,
    )


if __name__ == "__main__":
    sys.exit(main())
