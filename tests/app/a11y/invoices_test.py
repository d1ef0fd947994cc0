#!/usr/bin/python3
"""The invoices scenario: a person using only what the accessibility tree exposes sells on installments to a
customer through the invoice form, records a payment from him through the payment form, and reads his new balance.

The customer is made beforehand with the command line, in the profile the program then opens. The balance is read
where the payment form shows it ("المتبقي قبل الدفع"), once the form is opened again for the same customer.

Usage: /usr/bin/python3 invoices_test.py --program build/bin/marqen --cli build/bin/marqen-cli --repo REPOSITORY
                                         [--artifacts DIR]
Exit codes: 0 passed, 1 failed (screenshot, tree and program log in the artifacts folder), 77 skipped.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import traceback
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import marqen_a11y  # noqa: E402
import smoke_test  # noqa: E402

CUSTOMER = "عميل الأقساط"
# 600.00 over 6 months, then a payment of 250.00: 350.00 left.
INVOICE_AMOUNT = "600"
PAYMENT_AMOUNT = "250"
BALANCE_AFTER = "350.00 ج.م"


def cli_run(cli, backend, profile, *arguments, password=None):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    if password is not None:
        env["MARQEN_PASSWORD"] = password
    result = subprocess.run(
        [cli, "--data-dir", profile, "--backend", backend["MARQEN_BACKEND_URL"], "--backend-key",
         backend["MARQEN_BACKEND_KEY"], "--json", *arguments],
        env=env, capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        raise RuntimeError("marqen-cli %s failed: %s %s" % (" ".join(arguments), result.stdout, result.stderr))
    return json.loads(result.stdout) if result.stdout.strip() else {}


def add_customer(cli, backend, profile, email, password):
    """Signs in with the command line in the program's profile and adds the customer to that account's ledger."""
    cli_run(cli, backend, profile, "login", email, password=password)
    made = cli_run(cli, backend, profile, "customer", "add", CUSTOMER)
    cli_run(cli, backend, profile, "logout")
    return made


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
    app.click(find_any(app, ["list item", "menu item", "push button"], CUSTOMER))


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
    open_payment_form(app)
    app.find("label", "المتبقي قبل الدفع: " + BALANCE_AFTER, timeout=30)
    app.click(app.find("button", "إلغاء"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--repo", required=True)
    parser.add_argument("--artifacts", default=os.path.join(tempfile.gettempdir(), "marqen-a11y-invoices"))
    args = parser.parse_args()
    artifacts = args.artifacts

    missing = marqen_a11y.missing_tools()
    if missing:
        print("SKIPPED: missing %s; scripts/bootstrap installs them" % ", ".join(missing))
        return marqen_a11y.SKIP
    env_file = os.path.join(args.repo, ".local", "backend.env")
    if not os.path.exists(env_file):
        print("SKIPPED: no backend stand-in (%s); start it with scripts/backend-up" % env_file)
        return marqen_a11y.SKIP
    marqen_a11y.run_in_private_session()

    backend = marqen_a11y.read_env_file(env_file)
    email = "a11y-inv-%s@example.com" % uuid.uuid4().hex[:12]
    password = "a11y-" + uuid.uuid4().hex

    with tempfile.TemporaryDirectory(prefix="marqen-a11y-inv-") as work:
        profile = os.path.join(work, "profile")
        smoke_test.create_account(args.cli, backend, email, password, work)
        add_customer(args.cli, backend, profile, email, password)
        app = marqen_a11y.MarqenSession(args.program, profile, backend, artifacts)
        step = "starting"
        try:
            app.wait_for_app()
            app.find("label", smoke_test.TAGLINE, timeout=30)
            step = "signing in"
            smoke_test.sign_in(app, email, password)
            smoke_test.land_on_home(app, smoke_test.ARABIC, right_to_left=True)
            step = "selling on installments"
            sell_on_installments(app)
            step = "recording a payment"
            record_payment(app)
            step = "reading the new balance"
            read_balance(app)
        except Exception:
            traceback.print_exc()
            shot = app.screenshot("failure")
            tree = os.path.join(artifacts, "tree.txt")
            print("What the accessibility tree showed:\n" + app.dump(tree))
            print("FAILED while %s; tree: %s; screenshot: %s; program log: %s" % (step, tree, shot, app.log_path))
            return 1
        finally:
            app.close()
    print("passed: sold on installments, recorded a payment and read the new balance")
    return 0


if __name__ == "__main__":
    sys.exit(main())
