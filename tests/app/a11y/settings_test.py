#!/usr/bin/python3
"""The settings scenario through the accessibility tree: a person changes the business name and saves it, then
settles a conflict another device of the same account made (set up with marqen-cli), from the settings tab's
backup and sync panel.

Usage: /usr/bin/python3 settings_test.py --program build/bin/marqen --cli build/bin/marqen-cli --repo REPOSITORY
                                         [--artifacts DIR]
Exit codes: 0 passed, 1 failed (screenshot, tree and program log in the artifacts folder), 77 skipped.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import marqen_a11y  # noqa: E402

FROM_HERE = "اسم من هذا الجهاز"
FROM_CLOUD = "اسم من السحابة"
NEW_NAME = "Al Nour Shop"


def make_conflict(scenario):
    """The same customer renamed on the program's own ledger (not yet synchronised) and, differently, on a
    second device that synchronises first."""
    second = os.path.join(scenario.work, "signup")
    customer = scenario.cli_run("customer", "add", "عميل مشترك", data_dir=second)["id"]
    scenario.cli_run("sync", data_dir=second)
    scenario.cli_run("sync")
    scenario.cli_run("customer", "edit", customer, "--name", FROM_HERE)
    scenario.cli_run("customer", "edit", customer, "--name", FROM_CLOUD, data_dir=second)
    scenario.cli_run("sync", data_dir=second)
    scenario.customer = customer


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


def check_what_was_stored(scenario):
    """What the screen did is in the ledger and the stored profile, as the command line reads them."""
    second = os.path.join(scenario.work, "signup")
    scenario.cli_run("sync", data_dir=second)
    names = {c["id"]: c["name"] for c in scenario.cli_run("customer", "list", data_dir=second)}
    if names.get(scenario.customer) != FROM_CLOUD:
        return "after taking the cloud's version the customer reads %r" % names.get(scenario.customer)
    # The profile is stored per account: read the signed-in account's.
    user = scenario.cli_run("whoami")["user_id"]
    stored = scenario.cli_run("--account", user, "profile", "show")
    if NEW_NAME not in json.dumps(stored, ensure_ascii=False):
        return "the saved business name is not stored: %s" % stored
    return None


def main():
    return marqen_a11y.run_scenario(
        "settings",
        [
            ("opening the settings tab", lambda s: open_settings(s.app)),
            ("changing the business name", lambda s: change_business_name(s.app)),
            ("settling the conflict", lambda s: settle_conflict(s.app)),
        ],
        "saved the business name and settled a conflict with the cloud's version",
        prepare=make_conflict,
        verify=check_what_was_stored,
    )


if __name__ == "__main__":
    sys.exit(main())
