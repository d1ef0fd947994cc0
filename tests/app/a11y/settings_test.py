#!/usr/bin/python3
"""The settings scenario through the accessibility tree: a person changes the business name and saves it, then
settles a conflict another device of the same account made (set up with marqen-cli), from the settings tab's
backup and sync panel.

Usage: /usr/bin/python3 settings_test.py --program build/bin/marqen --cli build/bin/marqen-cli --repo REPOSITORY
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
from smoke_test import create_account, sign_in  # noqa: E402

FROM_HERE = "اسم من هذا الجهاز"
FROM_CLOUD = "اسم من السحابة"
NEW_NAME = "Al Nour Shop"


def cli_run(cli, backend, data_dir, email, password, *arguments):
    """One marqen-cli command on a data folder, signed in as the account (the command signs in by itself when
    no keyring keeps the session)."""
    env = dict(os.environ, MARQEN_EMAIL=email, MARQEN_PASSWORD=password, QT_QPA_PLATFORM="offscreen")
    result = subprocess.run(
        [cli, "--data-dir", data_dir, "--backend", backend["MARQEN_BACKEND_URL"], "--backend-key",
         backend["MARQEN_BACKEND_KEY"], "--json"] + list(arguments),
        env=env,
        capture_output=True,
        text=True,
        timeout=120,
    )
    if result.returncode != 0:
        raise RuntimeError("marqen-cli %s failed: %s %s" % (" ".join(arguments), result.stdout, result.stderr))
    return json.loads(result.stdout) if result.stdout.strip() else None


def make_conflict(cli, backend, email, password, work, profile):
    """The same customer renamed on the program's own ledger (not yet synchronised) and, differently, on a
    second device that synchronises first."""
    second = os.path.join(work, "signup")
    customer = cli_run(cli, backend, second, email, password, "customer", "add", "عميل مشترك")["id"]
    cli_run(cli, backend, second, email, password, "sync")
    cli_run(cli, backend, profile, email, password, "sync")
    cli_run(cli, backend, profile, email, password, "customer", "edit", customer, "--name", FROM_HERE)
    cli_run(cli, backend, second, email, password, "customer", "edit", customer, "--name", FROM_CLOUD)
    cli_run(cli, backend, second, email, password, "sync")
    return customer


def open_settings(app):
    app.click(app.find("tab", "الإعدادات", timeout=30))
    app.hover_away()
    app.find("label", "بيانات النشاط", timeout=20)


def change_business_name(app):
    field = app.find("field", "اسم النشاط")
    app.focus(field)
    app.key("ctrl+a")
    app.type(NEW_NAME)
    app.click(app.find("button", "حفظ التغييرات"))
    app.find("label", "تم حفظ التغييرات على هذا الجهاز", timeout=20)


def settle_conflict(app):
    # The start-up run stops on the conflict; the panel then offers its review.
    app.click(app.find("button", "مراجعة التعارضات", timeout=60))
    app.find("label", FROM_HERE, timeout=20)
    app.find("label", FROM_CLOUD)
    app.find("button", "الإبقاء على نسخة هذا الجهاز")
    app.click(app.find("button", "اعتماد نسخة السحابة"))
    app.find("label", "كل السجلات متطابقة بين هذا الجهاز والسحابة.", timeout=60)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--repo", required=True)
    parser.add_argument("--artifacts", default=os.path.join(tempfile.gettempdir(), "marqen-a11y-settings"))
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
    email = "a11y-settings-%s@example.com" % uuid.uuid4().hex[:12]
    password = "a11y-" + uuid.uuid4().hex

    with tempfile.TemporaryDirectory(prefix="marqen-a11y-settings-") as work:
        profile = os.path.join(work, "profile")
        create_account(cli, backend, email, password, work)
        customer = make_conflict(cli, backend, email, password, work, profile)
        app = marqen_a11y.MarqenSession(program, profile, backend, artifacts)
        step = "starting"
        try:
            app.wait_for_app()
            if not app.find_now("tab", "الإعدادات"):
                step = "signing in"
                sign_in(app, email, password)
            step = "opening the settings tab"
            open_settings(app)
            step = "changing the business name"
            change_business_name(app)
            step = "settling the conflict"
            settle_conflict(app)
        except Exception:
            traceback.print_exc()
            shot = app.screenshot("failure")
            tree = os.path.join(artifacts, "tree.txt")
            print("What the accessibility tree showed:\n" + app.dump(tree))
            print("FAILED while %s; tree: %s; screenshot: %s; program log: %s" % (step, tree, shot, app.log_path))
            return 1
        finally:
            app.close()
        # What the screen did is in the ledger and the stored profile, as the command line reads them.
        cli_run(cli, backend, os.path.join(work, "signup"), email, password, "sync")
        customers = cli_run(cli, backend, os.path.join(work, "signup"), email, password, "customer", "list")
        names = {c["id"]: c["name"] for c in customers}
        if names.get(customer) != FROM_CLOUD:
            print("FAILED: after taking the cloud's version the customer reads %r" % names.get(customer))
            return 1
        # The profile is stored per account: read the signed-in account's.
        user = cli_run(cli, backend, profile, email, password, "whoami")["user_id"]
        stored = cli_run(cli, backend, profile, email, password, "--account", user, "profile", "show")
        if NEW_NAME not in json.dumps(stored, ensure_ascii=False):
            print("FAILED: the saved business name is not stored: %s" % stored)
            return 1
    print("passed: saved the business name and settled a conflict with the cloud's version")
    return 0


if __name__ == "__main__":
    sys.exit(main())
