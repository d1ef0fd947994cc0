#!/usr/bin/python3
"""The accessibility smoke test: a person who can only use what the accessibility tree exposes signs in against
the backend stand-in, lands on the home shell, goes through the tabs and switches the language.

Usage: /usr/bin/python3 smoke_test.py --program build/bin/marqen --cli build/bin/marqen-cli --repo REPOSITORY
                                      [--artifacts DIR]
Exit codes: 0 passed, 1 failed (screenshot, tree and program log in the artifacts folder), 77 skipped.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import traceback
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import marqen_a11y  # noqa: E402

# What the shell's controls are named in each language: the sidebar entries in their order (each named by its
# tooltip), the account menu's avatar button, and its item that switches to the other language.
ARABIC = {
    "tabs": ["الرئيسية", "العملاء", "الفواتير", "الدفعات", "المنتجات", "الإعدادات"],
    "account": "الحساب",
    "switch": "English",
}
ENGLISH = {
    "tabs": ["Home", "Customers", "Invoices", "Payments", "Products", "Settings"],
    "account": "Account",
    "switch": "العربية",
}
# The tagline the first screen shows under the program's name, before anyone signs in.
TAGLINE = "محاسبة بسيطة وموثوقة"


def create_account(cli, backend, email, password, work):
    """A confirmed account on the stand-in, made the way a user makes one from the command line."""
    env = dict(os.environ, MARQEN_PASSWORD=password, QT_QPA_PLATFORM="offscreen")
    result = subprocess.run(
        [
            cli,
            "--data-dir",
            os.path.join(work, "signup"),
            "--backend",
            backend["MARQEN_BACKEND_URL"],
            "--backend-key",
            backend["MARQEN_BACKEND_KEY"],
            "--json",
            "signup",
            email,
            "--business",
            "متجر التجربة",
        ],
        env=env,
        capture_output=True,
        text=True,
        timeout=120,
    )
    if result.returncode != 0 or '"signed_in": true' not in result.stdout:
        raise RuntimeError("could not create the test account: %s %s" % (result.stdout, result.stderr))


def password_field(app):
    # Qt 6.4's AT-SPI bridge withholds the name of a password field; the sign-in form has one.
    def probe():
        named = app.find_now("field", "كلمة المرور")
        if named:
            return named
        hidden = app.find_all("password text")
        return hidden[0] if len(hidden) == 1 else None

    return marqen_a11y.wait_until(probe, 20, "the password field")


def sign_in(app, email, password):
    app.focus(app.find("field", "البريد الإلكتروني", timeout=30))
    app.type(email)
    app.focus(password_field(app))
    app.type(password)
    app.click(app.find("button", "دخول"))


def on_reading_start_side(app, element, right_to_left):
    """Whether the element sits in the half of the window where reading starts."""
    window = next(marqen_a11y._children(app.app))
    wx, _ = app.centre(window)
    x, _ = app.centre(element)
    return x > wx if right_to_left else x < wx


def land_on_home(app, names, right_to_left):
    home = app.find("tab", names["tabs"][0], timeout=30)
    if not on_reading_start_side(app, home, right_to_left):
        raise AssertionError("the sidebar is not at the %s edge" % ("right" if right_to_left else "left"))


def switch_tabs(app, entries):
    # The body changes (each shows its own title, not always the entry's text: "الدفعات" opens "المدفوعات"), and
    # an entry that can be checked reports the selected tab. The pointer leaves the entry at once, so that its
    # tooltip does not count as a change.
    pyatspi = app.pyatspi
    for name in entries[1:] + entries[:1]:
        before = app.names("label")
        entry = app.find("tab", name)
        app.click(entry)
        app.hover_away()
        marqen_a11y.wait_until(
            lambda: app.names("label") != before
            and (not app.has_state(entry, pyatspi.STATE_CHECKABLE) or app.has_state(entry, pyatspi.STATE_CHECKED)),
            20,
            "the body of the tab %r" % name,
        )


def switch_language(app, current, other, right_to_left):
    app.click(app.find("button", current["account"]))
    app.click(app.find("menu item", current["switch"]))
    app.hover_away()
    land_on_home(app, other, right_to_left)
    # The menu now offers the way back.
    app.click(app.find("button", other["account"]))
    app.find("menu item", other["switch"])
    app.key("Escape")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--repo", required=True)
    parser.add_argument("--artifacts", default=os.path.join(tempfile.gettempdir(), "marqen-a11y"))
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
    program, cli = args.program, args.cli
    email = "a11y-%s@example.com" % uuid.uuid4().hex[:12]
    password = "a11y-" + uuid.uuid4().hex

    with tempfile.TemporaryDirectory(prefix="marqen-a11y-") as work:
        create_account(cli, backend, email, password, work)
        app = marqen_a11y.MarqenSession(program, os.path.join(work, "profile"), backend, artifacts)
        step = "starting"
        try:
            app.wait_for_app()
            app.find("label", TAGLINE, timeout=30)
            step = "signing in"
            sign_in(app, email, password)
            step = "landing on the home shell"
            land_on_home(app, ARABIC, right_to_left=True)
            step = "switching tabs"
            switch_tabs(app, ARABIC["tabs"])
            step = "switching to English"
            switch_language(app, ARABIC, ENGLISH, right_to_left=False)
            step = "switching tabs in English"
            switch_tabs(app, ENGLISH["tabs"][:2])
            step = "switching back to Arabic"
            switch_language(app, ENGLISH, ARABIC, right_to_left=True)
        except Exception:
            traceback.print_exc()
            shot = app.screenshot("failure")
            tree = os.path.join(artifacts, "tree.txt")
            print("What the accessibility tree showed:\n" + app.dump(tree))
            print("FAILED while %s; tree: %s; screenshot: %s; program log: %s" % (step, tree, shot, app.log_path))
            return 1
        finally:
            app.close()
    print("passed: signed in, went through the tabs and switched the language both ways")
    return 0


if __name__ == "__main__":
    sys.exit(main())
