#!/usr/bin/python3
"""The products scenario through the accessibility tree: a signed-in person opens the products tab, adds a
category on the categories page, then adds a product with a photo picked through the file dialog, and finds the
product's card on the products screen, with real input only. The command line then reads the product and its
photo from the ledger.

Usage: /usr/bin/python3 products_test.py --program build/bin/marqen --cli build/bin/marqen-cli --repo REPOSITORY
                                         [--artifacts DIR]
Exit codes: 0 passed, 1 failed (screenshot, tree and program log in the artifacts folder), 77 skipped.
"""

import os
import struct
import sys
import uuid
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import marqen_a11y  # noqa: E402

# Latin letters: xdotool drops some Arabic letters when it types them.
CATEGORY = "Beverages " + uuid.uuid4().hex[:4]
PRODUCT = "Green tea " + uuid.uuid4().hex[:4]
BARCODE = "62210" + str(uuid.uuid4().int)[:8]
PRICE = "12.50"


def write_png(path, width=48, height=32):
    """A small picture of the test's own (PNG, written by hand: nothing outside the standard library needed)."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    rows = b"".join(b"\x00" + bytes((0, 132, 91)) * width for _ in range(height))
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def open_products(app):
    app.click(app.find("tab", "المنتجات", timeout=30))
    app.hover_away()
    app.find("label", "قائمة المنتجات", timeout=20)


def add_category(app):
    app.click(app.find("button", "إدارة الأقسام"))
    app.find("label", "أقسام المنتجات", timeout=20)
    app.find("label", "أضف أول قسم لتنظيم منتجاتك.")
    app.click(app.find("button", "قسم جديد"))
    # The name field takes the focus as soon as the dialog opens.
    field = app.find("field", "اسم القسم")
    marqen_a11y.wait_until(lambda: app.has_state(field, app.pyatspi.STATE_FOCUSED), 5, "the name field's focus")
    app.type(CATEGORY)
    # Enter saves, as the save button does.
    app.find("button", "حفظ")
    app.key("Return")
    app.find("list item", CATEGORY, timeout=20)
    app.click(app.find("button", "رجوع"))
    app.find("button", "منتج جديد", timeout=20)


def pick_photo(app, path):
    """Qt Quick's own file dialog (no portal here): its path bar takes a typed path after Ctrl+L."""
    app.click(app.find("button", "اختيار صورة"))
    app.find("label", "اختيار صورة", timeout=20)
    app.key("ctrl+l")
    path_field = marqen_a11y.wait_until(
        lambda: next((f for f in app.find_all("field") if app.has_state(f, app.pyatspi.STATE_FOCUSED)), None),
        10, "the file dialog's path field")
    app.key("ctrl+a")
    app.type(path)
    app.key("Return")
    # Compressed off the window's thread; the remove button comes with the photo.
    app.find("button", "إزالة الصورة", timeout=30)
    return path_field


def add_product(app, photo):
    app.click(app.find("button", "منتج جديد"))
    app.find("label", "بيانات المنتج", timeout=20)
    app.focus(app.find("field", "اسم المنتج"))
    app.type(PRODUCT)
    app.click(app.find("combo box", "القسم"))
    # The choice in the opened list; the chip of the same name stays on the page under the form.
    app.click(marqen_a11y.find_named(app, CATEGORY, skip_roles=("label", "combo box", "button")))
    app.focus(app.find("field", "الباركود"))
    app.type(BARCODE)
    app.focus(app.find("field", "السعر (ج.م)"))
    app.type(PRICE)
    pick_photo(app, photo)
    app.click(app.find("button", "حفظ المنتج"))
    app.find("label", "تم حفظ المنتج على هذا الجهاز", timeout=20)
    app.find("list item", PRODUCT, timeout=20)


def prepare(scenario):
    scenario.photo = os.path.join(scenario.work, "shelf.png")
    write_png(scenario.photo)


def check_stored(scenario):
    """What the form wrote, as the command line reads the ledger."""
    products = scenario.cli_run("product", "list")
    found = [p for p in products if p["name"] == PRODUCT]
    if len(found) != 1:
        return "the ledger holds %r" % products
    product = found[0]
    if product["category_name"] != CATEGORY or product["barcode"] != BARCODE or product["price_minor"] != 1250:
        return "the product was stored as %r" % product
    if not product["photo_bytes"]:
        return "the product was stored without its photo: %r" % product
    return None


def main():
    return marqen_a11y.run_scenario(
        "products",
        [
            ("opening the products tab", lambda s: open_products(s.app)),
            ("adding a category on the categories page", lambda s: add_category(s.app)),
            ("adding a product with a photo", lambda s: add_product(s.app, s.photo)),
        ],
        "added a category and a product with a photo, and found the product's card",
        prepare=prepare,
        verify=check_stored,
    )


if __name__ == "__main__":
    sys.exit(main())
