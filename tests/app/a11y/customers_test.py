#!/usr/bin/python3
"""The customers scenario through the accessibility tree: a signed-in person adds a customer with the form, finds
the customer with the list's search field and opens the customer's page, with real input only.

Usage: /usr/bin/python3 customers_test.py --program build/bin/marqen --cli build/bin/marqen-cli --repo REPOSITORY
                                          [--artifacts DIR]
Exit codes: 0 passed, 1 failed (screenshot, tree and program log in the artifacts folder), 77 skipped.
"""

import argparse
import os
import sys
import tempfile
import traceback
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import marqen_a11y  # noqa: E402
import smoke_test  # noqa: E402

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
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--repo", required=True)
    parser.add_argument("--artifacts", default=os.path.join(tempfile.gettempdir(), "marqen-a11y-customers"))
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
    email = "a11y-customers-%s@example.com" % uuid.uuid4().hex[:12]
    password = "a11y-" + uuid.uuid4().hex

    with tempfile.TemporaryDirectory(prefix="marqen-a11y-customers-") as work:
        smoke_test.create_account(args.cli, backend, email, password, work)
        app = marqen_a11y.MarqenSession(args.program, os.path.join(work, "profile"), backend, artifacts)
        step = "starting"
        try:
            app.wait_for_app()
            app.find("label", smoke_test.TAGLINE, timeout=30)
            step = "signing in"
            smoke_test.sign_in(app, email, password)
            smoke_test.land_on_home(app, smoke_test.ARABIC, right_to_left=True)
            step = "adding a customer through the form"
            add_customer(app)
            step = "finding the customer with the search field"
            link = find_customer(app)
            step = "opening the customer's page"
            open_customer(app, link)
        except Exception:
            traceback.print_exc()
            shot = app.screenshot("failure")
            tree = os.path.join(artifacts, "tree.txt")
            print("What the accessibility tree showed:\n" + app.dump(tree))
            print("FAILED while %s; tree: %s; screenshot: %s; program log: %s" % (step, tree, shot, app.log_path))
            return 1
        finally:
            app.close()
    print("passed: added a customer, found it by searching and opened its page")
    return 0


if __name__ == "__main__":
    sys.exit(main())
