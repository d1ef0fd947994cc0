#!/usr/bin/python3
"""The invoices scenario: a person using only what the accessibility tree exposes sells on installments to a
customer through the invoice form, records a payment from him through the payment form, and reads his new balance.

The customer is made through the customer form first; the balance is read on the customer's page at the end.

Usage: /usr/bin/python3 invoices_test.py --program build/bin/marqen --cli build/bin/marqen-cli --repo REPOSITORY
                                         [--artifacts DIR]
Exit codes: 0 passed, 1 failed (screenshot, tree and program log in the artifacts folder), 77 skipped.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import customers_test  # noqa: E402
import marqen_a11y  # noqa: E402

# Made through the customer form (Latin letters: the input tool drops some Arabic ones).
CUSTOMER = customers_test.CUSTOMER
# 600.00 over 6 months, then a payment of 250.00: 350.00 left.
INVOICE_AMOUNT = "600"
PAYMENT_AMOUNT = "250"
BALANCE_AFTER = "350.00 ج.م"


def find_any(app, roles, name, timeout=20):
    def probe():
        for role in roles:
            found = app.find_now(role, name)
            if found:
                return found
        return None

    return marqen_a11y.wait_until(probe, timeout, "%s %r" % ("/".join(roles), name))


# The customer search field is named by its label where it shows one, else by its hint.
CUSTOMER_FIELD = ["العميل", "ابحث باسم العميل أو رقم الموبايل", "ابحث عن عميل"]


def choose_customer(app):
    def field():
        for name in CUSTOMER_FIELD:
            found = app.find_now("field", name)
            if found:
                return found
        return None

    app.focus(marqen_a11y.wait_until(field, 30, "the customer search field"))
    app.type(CUSTOMER)
    # A suggestion is announced with the customer's phone after the name.
    app.click(find_any(app, ["list item"], CUSTOMER + " " + customers_test.PHONE))


def sell_on_installments(app):
    app.click(app.find("tab", "الفواتير", timeout=30))
    app.hover_away()
    app.click(app.find("button", "فاتورة جديدة", timeout=30))
    choose_customer(app)
    app.click(app.find("button", "مبلغ فقط"))
    app.focus(app.find("field", "قيمة الفاتورة"))
    app.type(INVOICE_AMOUNT)
    # The plan is shown before saving: 6 installments of 100.00.
    app.find("label", "قيمة القسط الشهري: 100.00 ج.م", timeout=20)
    app.click(app.find("button", "حفظ الفاتورة"))
    marqen_a11y.wait_until(lambda: not app.find_now("button", "حفظ الفاتورة"), 30, "the invoice form to close")


def open_payment_form(app):
    app.click(app.find("tab", "الدفعات", timeout=30))
    app.hover_away()
    app.click(app.find("button", "تسجيل دفعة", timeout=30))
    choose_customer(app)


def record_payment(app):
    open_payment_form(app)
    app.find("label", "المتبقي قبل الدفع: 600.00 ج.م", timeout=30)
    app.focus(app.find("field", "مبلغ الدفعة"))
    app.type(PAYMENT_AMOUNT)
    app.find("label", "المتبقي بعد الدفع: " + BALANCE_AFTER, timeout=20)
    app.click(app.find("button", "حفظ الدفعة"))
    marqen_a11y.wait_until(lambda: not app.find_now("button", "حفظ الدفعة"), 30, "the payment form to close")


def read_balance(app):
    """On the customer's page: some text there shows the new balance."""
    app.click(app.find("tab", "العملاء", timeout=30))
    app.hover_away()
    customers_test.open_customer(app, customers_test.find_customer(app))
    amount = BALANCE_AFTER.split(" ")[0]
    marqen_a11y.wait_until(
        lambda: any(amount in name for name in app.names("label")), 20, "the balance %s on the customer's page" % amount
    )


def main():
    return marqen_a11y.run_scenario(
        "invoices",
        [
            ("adding the customer", lambda s: customers_test.add_customer(s.app)),
            ("selling on installments", lambda s: sell_on_installments(s.app)),
            ("recording a payment", lambda s: record_payment(s.app)),
            ("reading the new balance", lambda s: read_balance(s.app)),
        ],
        "sold on installments, recorded a payment and read the new balance",
    )


if __name__ == "__main__":
    sys.exit(main())
