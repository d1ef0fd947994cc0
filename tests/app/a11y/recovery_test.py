#!/usr/bin/python3
"""The recovery scenario through the accessibility tree: the program starts on a ledger whose file was damaged,
shows the recovery page instead of failing, and a person restores the account's cloud copy from it, signing in
on the page first, with real input only.

Usage: /usr/bin/python3 recovery_test.py --program build/bin/marqen --cli build/bin/marqen-cli --repo REPOSITORY
                                         [--artifacts DIR]
Exit codes: 0 passed, 1 failed (screenshot, tree and program log in the artifacts folder), 77 skipped.
"""

import glob
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import marqen_a11y  # noqa: E402

IN_THE_CLOUD = "Cloud Customer"


def damage_the_ledger(scenario):
    """The account's data lives in the cloud (synced from another device); on this computer the shared ledger,
    opened while nobody is signed in, has had its first bytes overwritten."""
    second = os.path.join(scenario.work, "signup")
    scenario.cli_run("customer", "add", IN_THE_CLOUD, data_dir=second)
    scenario.cli_run("sync", data_dir=second)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.pop("MARQEN_EMAIL", None)
    subprocess.run([scenario.cli, "--data-dir", scenario.profile, "customer", "add", "Local"], env=env, check=True,
                   capture_output=True, timeout=120)
    with open(os.path.join(scenario.profile, "marqen.db"), "r+b") as ledger:
        ledger.write(b"x" * 100)


def see_the_page(app):
    app.find("label", "تعذر فتح دفتر الحسابات", timeout=60)
    names = app.names("label")
    if not any(name.startswith("ملف الدفتر على هذا الجهاز تالف") for name in names):
        raise AssertionError("the page does not say what happened: %s" % names)
    app.find("button", "استيراد ملف نسخة احتياطية")
    app.find("button", "البدء بدفتر فارغ")


def restore_from_the_cloud(scenario):
    app = scenario.app
    app.click(app.find("button", "استعادة نسخة الكلاود للحساب"))
    app.find("label", "سجّل الدخول لاستعادة نسخة الكلاود", timeout=20)
    app.focus(app.find("field", "البريد الإلكتروني"))
    app.type(scenario.email)
    app.focus(marqen_a11y.password_field(app))
    app.type(scenario.password)
    app.click(app.find("button", "دخول واستعادة"))
    # The page goes once the copy is back, and the account's first screen comes.
    marqen_a11y.wait_until(lambda: not app.find_now("label", "تعذر فتح دفتر الحسابات"), 60, "the page to go")
    marqen_a11y.land_on_home(app, marqen_a11y.ARABIC, right_to_left=True)
    app.click(app.find("tab", "العملاء", timeout=30))
    app.hover_away()
    marqen_a11y.wait_until(
        lambda: app.find_now("link", IN_THE_CLOUD) or app.find_now("list item", IN_THE_CLOUD)
        or app.find_now("label", IN_THE_CLOUD), 30, "the customer from the cloud")


def the_damaged_file_was_kept(scenario):
    kept = glob.glob(os.path.join(scenario.profile, "marqen.db.damaged-*"))
    if len(kept) != 1:
        return "the damaged ledger is not kept aside once: %s" % os.listdir(scenario.profile)
    with open(kept[0], "rb") as f:
        if f.read(100) != b"x" * 100:
            return "the kept file is not the damaged one"
    if os.path.exists(os.path.join(scenario.profile, "marqen.db.recovery")):
        return "the recovery is still open after the restore"
    return None


def main():
    return marqen_a11y.run_scenario(
        "recovery",
        [
            ("seeing the recovery page", lambda s: see_the_page(s.app)),
            ("restoring the cloud copy", restore_from_the_cloud),
        ],
        "the recovery page signed in and brought the account's cloud copy back",
        prepare=damage_the_ledger,
        verify=the_damaged_file_was_kept,
        sign_in_first=False,
    )


if __name__ == "__main__":
    sys.exit(main())
