#!/usr/bin/python3
"""The accessibility smoke test: a person who can only use what the accessibility tree exposes signs in against
the backend stand-in, lands on the home shell, goes through the tabs and switches the language.

Usage: /usr/bin/python3 smoke_test.py --program build/bin/marqen --cli build/bin/marqen-cli --repo REPOSITORY
                                      [--artifacts DIR]
Exit codes: 0 passed, 1 failed (screenshot, tree and program log in the artifacts folder), 77 skipped.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import marqen_a11y  # noqa: E402

# Kept here too for the scenarios that import them from this file.
from marqen_a11y import ARABIC, ENGLISH, TAGLINE, create_account, land_on_home, sign_in  # noqa: E402,F401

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
    return marqen_a11y.run_scenario(
        "smoke",
        [
            ("signing in", lambda s: sign_in(s.app, s.email, s.password)),
            ("landing on the home shell", lambda s: land_on_home(s.app, ARABIC, right_to_left=True)),
            ("switching tabs", lambda s: switch_tabs(s.app, ARABIC["tabs"])),
            ("switching to English", lambda s: switch_language(s.app, ARABIC, ENGLISH, right_to_left=False)),
            ("switching tabs in English", lambda s: switch_tabs(s.app, ENGLISH["tabs"][:2])),
            ("switching back to Arabic", lambda s: switch_language(s.app, ENGLISH, ARABIC, right_to_left=True)),
        ],
        "signed in, went through the tabs and switched the language both ways",
        sign_in_first=False,
    )


if __name__ == "__main__":
    sys.exit(main())
