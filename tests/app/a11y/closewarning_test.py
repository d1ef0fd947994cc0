#!/usr/bin/python3
"""The close warning through the accessibility tree: a change of this computer cannot reach the cloud (another
device changed the same customer), so closing the window says so and offers a sync first; the sync stops on the
conflict and says why, and the person closes without syncing. Real input only; the close request is the one a
window manager sends.

Usage: /usr/bin/python3 closewarning_test.py --program build/bin/marqen --cli build/bin/marqen-cli --repo REPOSITORY
                                             [--artifacts DIR]
Exit codes: 0 passed, 1 failed (screenshot, tree and program log in the artifacts folder), 77 skipped.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import marqen_a11y  # noqa: E402
import settings_test  # noqa: E402


def close_and_answer(scenario):
    app = scenario.app
    # The start-up run stops on the conflict: the change stays pending.
    app.click(app.find("tab", "الإعدادات", timeout=30))
    app.find("button", "مراجعة التعارضات", timeout=60)
    app.request_close()
    app.find("label", "تغييرات لم تُزامَن بعد", timeout=20)
    marqen_a11y.wait_until(
        lambda: any("التغييرات التي لم تصل إلى الكلاود بعد على هذا الجهاز: تغيير واحد." in n for n in app.names("label")),
        20, "the count of changes not yet synced")
    app.click(app.find("button", "مزامنة الآن"))
    # The conflict stops the sync again: the warning stays and says why.
    marqen_a11y.wait_until(
        lambda: any(n.startswith("لم تتم المزامنة: يوجد تعارض") for n in app.names("label")), 60,
        "the reason the sync did not go through")
    if scenario.app.process.poll() is not None:
        raise AssertionError("the window closed although the sync failed")
    app.click(app.find("button", "إغلاق دون مزامنة"))
    marqen_a11y.wait_until(lambda: app.process.poll() is not None, 30, "the program to end")


def the_change_stayed(scenario):
    """The unsynced change is still in the account's ledger on this computer."""
    customers = {c["id"]: c["name"] for c in scenario.cli_run("customer", "list")}
    if customers.get(scenario.customer) != settings_test.FROM_HERE:
        return "the change made on this computer is gone: %r" % customers.get(scenario.customer)
    return None


def main():
    return marqen_a11y.run_scenario(
        "closewarning",
        [("closing with a change not yet synced", close_and_answer)],
        "closing warned of the unsynced change, offered a sync, said why it failed and closed on request",
        prepare=settings_test.make_conflict,
        verify=the_change_stayed,
    )


if __name__ == "__main__":
    sys.exit(main())
