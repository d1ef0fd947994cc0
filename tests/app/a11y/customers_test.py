#!/usr/bin/python3
"""The customers scenario through the accessibility tree: a signed-in person adds a customer with the form, finds
the customer with the list's search field and opens the customer's page, with real input only.

Usage: /usr/bin/python3 customers_test.py --program build/bin/marqen --cli build/bin/marqen-cli --repo REPOSITORY
                                          [--artifacts DIR]
Exit codes: 0 passed, 1 failed (screenshot, tree and program log in the artifacts folder), 77 skipped.
"""

import os
import sys
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import marqen_a11y  # noqa: E402

# Latin letters: xdotool drops some Arabic letters when it types them.
CUSTOMER = "Salma Abdelrahman " + uuid.uuid4().hex[:4]
PHONE = "010 5555-1234"


def find_person(app, name, timeout=20):
    """A customer's name in a list: announced as a link, or as a list item by Qt's item delegates."""
    return marqen_a11y.wait_until(
        lambda: app.find_now("link", name) or app.find_now("list item", name), timeout, "the customer %r" % name
    )


def add_customer(app):
    app.click(app.find("tab", "العملاء", timeout=30))
    app.hover_away()
    app.click(app.find("button", "عميل جديد"))
    app.focus(app.find("field", "اسم العميل"))
    app.type(CUSTOMER)
    # Enter moves on to the phone field.
    app.key("Return")
    phone = app.find("field", "رقم الهاتف (اختياري)")
    marqen_a11y.wait_until(lambda: app.has_state(phone, app.pyatspi.STATE_FOCUSED), 5, "the phone field's focus")
    app.type(PHONE)
    app.click(app.find("button", "حفظ بيانات العميل"))
    # The form closes and the list shows the new customer.
    find_person(app, CUSTOMER)


def find_customer(app):
    app.focus(app.find("field", "ابحث باسم العميل أو رقم الهاتف"))
    app.type(CUSTOMER.split(" ")[0])
    marqen_a11y.wait_until(
        lambda: "عرض 1 – 1 من 1 عميل" in app.names("label"), 20, "the pager counting one matching customer"
    )
    return find_person(app, CUSTOMER)


def open_customer(app, link):
    app.click(link)
    app.hover_away()
    app.find("button", "العملاء / حساب العميل", timeout=20)
    app.find("label", CUSTOMER)
    app.find("button", "تسجيل دفعة")


def main():
    return marqen_a11y.run_scenario(
        "customers",
        [
            ("adding a customer through the form", lambda s: add_customer(s.app)),
            ("finding the customer with the search field and opening the customer's page",
             lambda s: open_customer(s.app, find_customer(s.app))),
        ],
        "added a customer, found it by searching and opened its page",
    )


if __name__ == "__main__":
    sys.exit(main())
