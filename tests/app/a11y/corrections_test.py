#!/usr/bin/python3
"""The corrections scenario through the accessibility tree: a shop moving from its paper notebook adds a customer
with the debt he already had ("رصيد سابق") through the customer form, then voids a mistaken invoice of another
customer from the invoice's page with a reason; marqen-cli reads both balances back afterwards.

Usage: /usr/bin/python3 corrections_test.py --program build/bin/marqen --cli build/bin/marqen-cli --repo REPOSITORY
                                            [--artifacts DIR]
Exit codes: 0 passed, 1 failed (screenshot, tree and program log in the artifacts folder), 77 skipped.
"""

import os
import sys
import time
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import customers_test  # noqa: E402
import marqen_a11y  # noqa: E402

# Latin letters for names: xdotool drops some Arabic letters when it types them in one go.
NEW_CUSTOMER = "Nadia Fouad " + uuid.uuid4().hex[:4]
OPENING = "1500"
SOLD_TO = "Karim Adel " + uuid.uuid4().hex[:4]
INVOICE_TOTAL = "400"
# The reason is Arabic, typed one letter at a time so that none is dropped.
REASON = "بيع بالخطأ"


def type_slowly(app, text):
    for letter in text:
        app.type(letter)
        time.sleep(0.05)


def prepare(scenario):
    """The mistaken sale, made the way a script makes one; its customer is the one whose invoice is voided."""
    customer = scenario.cli_run("customer", "add", SOLD_TO)["id"]
    scenario.sold_to = customer
    scenario.invoice = scenario.cli_run("invoice", "add", "--customer", customer, "--total", INVOICE_TOTAL,
                                        "--method", "credit")["id"]


def add_with_opening_balance(app):
    app.click(app.find("tab", "العملاء", timeout=30))
    app.hover_away()
    app.click(app.find("button", "عميل جديد"))
    app.focus(app.find("field", "اسم العميل"))
    app.type(NEW_CUSTOMER)
    app.focus(app.find("field", "رصيد سابق"))
    app.type(OPENING)
    # The day defaults to today.
    app.click(app.find("button", "حفظ بيانات العميل"))
    customers_test.find_person(app, NEW_CUSTOMER)


def open_the_sale(app):
    app.focus(app.find("field", "ابحث باسم العميل أو رقم الهاتف"))
    app.type(SOLD_TO.split(" ")[0])
    app.click(customers_test.find_person(app, SOLD_TO))
    app.hover_away()
    app.find("button", "العملاء / حساب العميل", timeout=20)
    app.click(app.find("button", "عرض الفاتورة", timeout=20))
    app.hover_away()
    app.find("button", "إجراءات الفاتورة", timeout=20)


def void_with_reason(app):
    app.click(app.find("button", "إجراءات الفاتورة"))
    app.click(app.find("menu item", "إلغاء الفاتورة", timeout=10))
    # The dialog says what will happen before anything does.
    marqen_a11y.wait_until(
        lambda: any("لا يُحذف أي شيء" in name for name in app.names("label")), 10, "the void's confirmation text"
    )
    # (That the void waits for its reason is checked by the window test: the accessibility bus reports the
    # dialog's action as enabled either way.)
    confirm = app.find("button", "تأكيد الإلغاء")
    app.focus(app.find("field", "سبب التصحيح"))
    type_slowly(app, REASON)
    marqen_a11y.wait_until(lambda: app.has_state(confirm, app.pyatspi.STATE_ENABLED), 10, "the void to be offered")
    app.click(confirm)
    marqen_a11y.wait_until(lambda: "ملغاة" in app.names("label"), 20, "the invoice shown as voided")
    marqen_a11y.wait_until(lambda: any(REASON in name for name in app.names("label")), 20, "the void's reason")


def verify(scenario):
    customers = {c["name"]: c["id"] for c in scenario.cli_run("customer", "list")}
    if NEW_CUSTOMER not in customers:
        return "the customer added through the form is not in the ledger"
    opening = scenario.cli_run("balance", customers[NEW_CUSTOMER])
    if opening["outstanding"] != 150000 or opening["invoiced"] != 0:
        return "the opening balance reads %r" % opening
    voided = scenario.cli_run("balance", scenario.sold_to)
    if voided["outstanding"] != 0:
        return "the voided sale still charges: %r" % voided
    return None


def main():
    return marqen_a11y.run_scenario(
        "corrections",
        [
            ("adding a customer with a previous balance", lambda s: add_with_opening_balance(s.app)),
            ("opening the mistaken sale from its customer's page", lambda s: open_the_sale(s.app)),
            ("voiding it with a reason", lambda s: void_with_reason(s.app)),
        ],
        "added a customer with a previous balance, voided an invoice with a reason and read both balances back",
        prepare=prepare,
        verify=verify,
    )


if __name__ == "__main__":
    sys.exit(main())
