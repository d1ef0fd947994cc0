"""Drives the real Marqen program the way a screen reader sees it: through the desktop accessibility bus
(AT-SPI), on a virtual X display of its own and a D-Bus session of its own.

Elements are found in the accessibility tree by role and name; they are acted on with real input (xdotool):
Qt Quick buttons ignore the accessibility "press" action and its text fields offer no editable-text interface.

Needs Debian's python3-pyatspi (run with /usr/bin/python3), xvfb, xdotool, dbus and at-spi2-core, all installed
by scripts/bootstrap; nothing is installed here.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback
import uuid

# CTest reads this exit code as "skipped".
SKIP = 77

_SESSION_MARK = "MARQEN_A11Y_PRIVATE_SESSION"
_A11Y_BUS_SERVICE = "/usr/share/dbus-1/services/org.a11y.Bus.service"

# Role names as AT-SPI spells them, grouped by what a person sees.
ROLES = {
    "button": {"push button", "toggle button", "button", "button with menu", "push button menu"},
    "field": {"entry", "text", "password text", "editbar"},
    "label": {"label", "static", "heading"},
    "menu item": {"menu item", "check menu item", "radio menu item"},
    "tab": {"page tab", "push button", "toggle button", "list item", "radio button"},
}


class Skipped(Exception):
    """The machine lacks what the test needs; the message says what."""


def missing_tools():
    missing = [tool for tool in ("Xvfb", "xdotool", "dbus-run-session", "dbus-daemon") if not shutil.which(tool)]
    if not os.path.exists(_A11Y_BUS_SERVICE):
        missing.append("at-spi2-core")
    try:
        import pyatspi  # noqa: F401  (only whether it imports)
    except ImportError:
        missing.append("python3-pyatspi (for %s)" % sys.executable)
    return missing


def run_in_private_session():
    """Runs this script again inside a D-Bus session of its own whose only service is the accessibility bus, so
    the program, the accessibility registry and the test share a bus nothing else on the machine uses, and no
    keyring or portal of the desktop answers the program. Returns in the re-run; exits with its code otherwise."""
    if os.environ.get(_SESSION_MARK):
        return
    services = tempfile.mkdtemp(prefix="marqen-a11y-bus-")
    try:
        os.symlink(_A11Y_BUS_SERVICE, os.path.join(services, "org.a11y.Bus.service"))
        config = os.path.join(services, "session.conf")
        with open(config, "w", encoding="utf-8") as f:
            f.write(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig>\n"
                "  <type>session</type>\n"
                "  <listen>unix:tmpdir=%s</listen>\n"
                "  <servicedir>%s</servicedir>\n"
                "  <policy context=\"default\">\n"
                "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                "    <allow eavesdrop=\"true\"/>\n"
                "    <allow own=\"*\"/>\n"
                "  </policy>\n"
                "</busconfig>\n" % (services, services)
            )
        env = dict(os.environ)
        for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        env[_SESSION_MARK] = "1"
        command = ["dbus-run-session", "--config-file=" + config, "--", sys.executable] + sys.argv
        code = subprocess.call(command, env=env)
    finally:
        shutil.rmtree(services, ignore_errors=True)
    sys.exit(code)


def read_env_file(path):
    values = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#") and "=" in line:
                key, value = line.split("=", 1)
                values[key] = value
    return values


class Display:
    """An Xvfb server on a free display number, for this test only."""

    def __init__(self, width=1280, height=800):
        self.width, self.height = width, height
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height), "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number.decode().strip()

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class MarqenSession:
    """The program started on its own display with accessibility on, and the means to drive it."""

    def __init__(self, program, data_dir, backend, artifacts, extra_args=(), extra_env=None):
        self.artifacts = artifacts
        os.makedirs(artifacts, exist_ok=True)
        self.display = Display()
        os.environ["DISPLAY"] = self.display.name
        # Imported only now: the accessibility library looks for its bus when it is loaded.
        import pyatspi

        self.pyatspi = pyatspi
        env = dict(os.environ)
        env.update(
            {
                "DISPLAY": self.display.name,
                "QT_QPA_PLATFORM": "xcb",
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                "QT_ACCESSIBILITY": "1",
                "MARQEN_BACKEND_URL": backend["MARQEN_BACKEND_URL"],
                "MARQEN_BACKEND_KEY": backend["MARQEN_BACKEND_KEY"],
            }
        )
        env.update(extra_env or {})
        env.pop("WAYLAND_DISPLAY", None)
        self.log_path = os.path.join(artifacts, "marqen.log")
        self._log = open(self.log_path, "wb")
        self.process = subprocess.Popen(
            [program, "--data-dir", data_dir] + list(extra_args), env=env, stdout=self._log, stderr=subprocess.STDOUT
        )
        self.app = None

    # -- the tree ------------------------------------------------------------------------------------------------

    def wait_for_app(self, timeout=60):
        """The program's application node on the accessibility bus, once it has a window."""

        def found():
            if self.process.poll() is not None:
                raise RuntimeError("marqen exited with code %s; see %s" % (self.process.returncode, self.log_path))
            desktop = self.pyatspi.Registry.getDesktop(0)
            for app in _children(desktop):
                try:
                    if app.get_process_id() == self.process.pid and app.childCount > 0:
                        return app
                except Exception:
                    continue
            return None

        self.app = wait_until(found, timeout, "marqen on the accessibility bus")
        return self.app

    def elements(self, showing=True):
        """Every element of the program's tree, depth first, skipping what is not on screen."""
        stack = [self.app]
        while stack:
            node = stack.pop()
            for child in reversed(list(_children(node))):
                try:
                    states = child.getState()
                    if showing and not states.contains(self.pyatspi.STATE_SHOWING):
                        continue
                except Exception:
                    continue
                yield child
                stack.append(child)

    def find_all(self, role, name=None):
        """The elements on screen with that role (or role group of ROLES) and, unless None, accessible name."""
        roles = ROLES.get(role, {role})
        found = []
        for element in self.elements():
            try:
                if (name is None or element.name == name) and element.getRoleName() in roles:
                    found.append(element)
            except Exception:
                continue
        return found

    def find_now(self, role, name):
        found = self.find_all(role, name)
        return found[0] if found else None

    def names(self, role):
        """The names of the elements on screen with that role (or role group), sorted."""
        found = []
        for element in self.find_all(role):
            try:
                found.append(element.name)
            except Exception:
                continue
        return sorted(found)

    def find(self, role, name, timeout=20):
        """The first element on screen with that role (or role group of ROLES) and accessible name."""
        return wait_until(lambda: self.find_now(role, name), timeout, "%s %r" % (role, name))

    def dump(self, path=None):
        """The visible tree as indented "role 'name'" lines, for reading after a failure."""
        lines = []

        def walk(node, depth):
            for child in _children(node):
                try:
                    if not child.getState().contains(self.pyatspi.STATE_SHOWING):
                        continue
                    lines.append("%s%s %r" % ("  " * depth, child.getRoleName(), child.name))
                except Exception:
                    continue
                walk(child, depth + 1)

        if self.app is not None:
            walk(self.app, 0)
        text = "\n".join(lines) + "\n"
        if path:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        return text

    def has_state(self, element, state):
        try:
            return element.getState().contains(state)
        except Exception:
            return False

    def centre(self, element):
        extents = element.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return extents.x + extents.width // 2, extents.y + extents.height // 2

    # -- input ---------------------------------------------------------------------------------------------------

    def _xdotool(self, *args):
        subprocess.run(["xdotool"] + list(args), check=True, env=dict(os.environ, DISPLAY=self.display.name))

    def settled_centre(self, element, timeout=10):
        """The element's centre once it stays put: pages slide in, and a click during the slide misses."""
        last = [None]

        def still():
            now = self.centre(element)
            same = now == last[0]
            last[0] = now
            return now if same else None

        return wait_until(still, timeout, "a still position of %r" % element.name)

    def click(self, element):
        x, y = self.settled_centre(element)
        self._xdotool("mousemove", "--sync", str(x), str(y), "click", "1")
        # Let the press and release reach the scene before the next step looks at it.
        time.sleep(0.3)

    def hover_away(self):
        """Moves the pointer off the window, so no tooltip stays open to be mistaken for a label."""
        self._xdotool("mousemove", "--sync", str(self.display.width - 1), str(self.display.height - 1))

    def focus(self, element, attempts=3):
        """Clicks a field until it has the keyboard focus, so typed text goes where it is meant to."""
        for _ in range(attempts):
            self.click(element)
            try:
                return wait_until(lambda: self.has_state(element, self.pyatspi.STATE_FOCUSED), 3, "focus")
            except TimeoutError:
                continue
        raise TimeoutError("%r did not take the keyboard focus" % element.name)

    def type(self, text):
        self._xdotool("type", "--delay", "40", "--", text)

    def key(self, name):
        self._xdotool("key", "--", name)

    # -- evidence ------------------------------------------------------------------------------------------------

    def request_close(self):
        """Asks the program's window to close the way a window manager does (WM_DELETE_WINDOW): what a person's click
        on the title bar's close button sends."""
        import ctypes

        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                             env=dict(os.environ, DISPLAY=self.display.name), capture_output=True, text=True).stdout.split()
        if not ids:
            raise AssertionError("the program has no visible window to close")
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        display = x11.XOpenDisplay(self.display.name.encode())
        try:
            for window in ids:
                event = Event()
                event.xclient.type = 33  # ClientMessage
                event.xclient.window = int(window)
                event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
                event.xclient.format = 32
                event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
                x11.XSendEvent(display, int(window), 0, 0, ctypes.byref(event))
            x11.XFlush(display)
        finally:
            x11.XCloseDisplay(display)

    def screenshot(self, name):
        """A picture of the whole display, when ImageMagick's import or xwd is there; None otherwise."""
        env = dict(os.environ, DISPLAY=self.display.name)
        if shutil.which("import"):
            path = os.path.join(self.artifacts, name + ".png")
            command = ["import", "-window", "root", path]
        elif shutil.which("xwd"):
            path = os.path.join(self.artifacts, name + ".xwd")
            command = ["xwd", "-root", "-silent", "-out", path]
        else:
            return None
        result = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path if result.returncode == 0 else None

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(15)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._log.close()
        self.display.close()


def _children(node):
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            yield child


def wait_until(probe, timeout, what):
    """Polls `probe` until it gives something true; fails naming `what` after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError("no %s within %d s" % (what, timeout))
        time.sleep(0.25)


def find_named(session, name, skip_roles=("label",), timeout=20):
    """The first element on screen with that accessible name whatever its role, except the role groups in
    `skip_roles`: a drop-down's choices are announced by Qt's item delegates, whose role varies by style."""
    skipped = set()
    for group in skip_roles:
        skipped |= ROLES.get(group, {group})

    def probe():
        for element in session.elements():
            try:
                if element.name == name and element.getRoleName() not in skipped:
                    return element
            except Exception:
                continue
        return None

    return wait_until(probe, timeout, "an element named %r" % name)


# -- the program's log -------------------------------------------------------------------------------------------

# A QML warning names a place in a .qml file ("qrc:/qt/qml/Marqen/App/qml/auth/SignInView.qml:57: TypeError: …",
# "file:///…/X.qml:12:5: QML Label: Binding loop detected …"), or is the QML engine or a script speaking for itself
# ("qml: …" from console.warn, "QML Connections: …", "<Unknown File>: …" for a binding made in a script).
_QML_WARNING = re.compile(r"\.qml:\d+(:\d+)?:|^qml: |^QML |^<Unknown File>: ")


def qml_warnings(log_path):
    """The QML warnings in the program's log, in order. Everything else the log holds (Qt's platform plug-ins, the
    accessibility bridge, the program's own categories) is not a QML warning and does not count."""
    try:
        with open(log_path, encoding="utf-8", errors="replace") as f:
            return [line.rstrip("\n") for line in f if _QML_WARNING.search(line)]
    except FileNotFoundError:
        return []


# -- what every scenario shares ----------------------------------------------------------------------------------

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


def cli_run(cli, backend, data_dir, email, password, *arguments):
    """One marqen-cli command on a data folder, signed in as the account (the command signs in by itself when
    no keyring keeps the session); its JSON answer."""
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


def create_account(cli, backend, email, password, work):
    """A confirmed account on the stand-in, made the way a user makes one from the command line."""
    env = dict(os.environ, MARQEN_PASSWORD=password, QT_QPA_PLATFORM="offscreen")
    result = subprocess.run(
        [cli, "--data-dir", os.path.join(work, "signup"), "--backend", backend["MARQEN_BACKEND_URL"],
         "--backend-key", backend["MARQEN_BACKEND_KEY"], "--json", "signup", email, "--business", "متجر التجربة"],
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

    return wait_until(probe, 20, "the password field")


def sign_in(app, email, password):
    app.focus(app.find("field", "البريد الإلكتروني", timeout=30))
    app.type(email)
    app.focus(password_field(app))
    app.type(password)
    app.click(app.find("button", "دخول"))


def on_reading_start_side(app, element, right_to_left):
    """Whether the element sits in the half of the window where reading starts."""
    window = next(_children(app.app))
    wx, _ = app.centre(window)
    x, _ = app.centre(element)
    return x > wx if right_to_left else x < wx


def land_on_home(app, names, right_to_left):
    home = app.find("tab", names["tabs"][0], timeout=30)
    if not on_reading_start_side(app, home, right_to_left):
        raise AssertionError("the sidebar is not at the %s edge" % ("right" if right_to_left else "left"))


class Scenario:
    """One scenario's world: the parsed arguments, the stand-in, a fresh account, the program's private profile
    and documents folder, and (once started) the program itself."""

    def __init__(self, args, backend, work, slug):
        self.args = args
        self.program = args.program
        self.cli = args.cli
        self.artifacts = args.artifacts
        self.backend = backend
        self.work = work
        self.profile = os.path.join(work, "profile")
        # Files the program saves where the user chooses land here: its documents folder.
        self.documents = os.path.join(work, "documents")
        self.email = "a11y-%s-%s@example.com" % (slug, uuid.uuid4().hex[:12])
        self.password = "a11y-" + uuid.uuid4().hex
        self.app = None
        self.step = "preparing"

    def cli_run(self, *arguments, data_dir=None):
        """marqen-cli as this account, on the program's profile unless another data folder is given."""
        return cli_run(self.cli, self.backend, data_dir or self.profile, self.email, self.password, *arguments)

    def start(self):
        config = os.path.join(self.work, "config")
        os.makedirs(config, exist_ok=True)
        os.makedirs(self.documents, exist_ok=True)
        with open(os.path.join(config, "user-dirs.dirs"), "w", encoding="utf-8") as f:
            f.write('XDG_DOCUMENTS_DIR="%s"\n' % self.documents)
        self.app = MarqenSession(self.program, self.profile, self.backend, self.artifacts,
                                 extra_env={"XDG_CONFIG_HOME": config})
        return self.app


def run_scenario(slug, steps, passed, prepare=None, verify=None, sign_in_first=True):
    """The frame of a scenario script: its arguments, the skips (exit 77) when the tools or the stand-in are
    missing, a private D-Bus session, a fresh account, then the program driven through `steps` — a list of
    (what is being done, function(scenario)) — after signing in unless `sign_in_first` is false. `prepare(scenario)`
    runs before the program starts, `verify(scenario)` after it closed (an error text, or None). A QML warning in
    the program's log fails the scenario too. On a failure the screenshot, the tree and the program's log are left
    in the artifacts folder. Returns the exit code."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--repo", required=True)
    parser.add_argument("--artifacts", default=os.path.join(tempfile.gettempdir(), "marqen-a11y-" + slug))
    args = parser.parse_args()

    missing = missing_tools()
    if missing:
        print("SKIPPED: missing %s; scripts/bootstrap installs them" % ", ".join(missing))
        return SKIP
    env_file = os.path.join(args.repo, ".local", "backend.env")
    if not os.path.exists(env_file):
        print("SKIPPED: no backend stand-in (%s); start it with scripts/backend-up" % env_file)
        return SKIP
    run_in_private_session()
    backend = read_env_file(env_file)

    with tempfile.TemporaryDirectory(prefix="marqen-a11y-%s-" % slug) as work:
        scenario = Scenario(args, backend, work, slug)
        create_account(scenario.cli, backend, scenario.email, scenario.password, work)
        if prepare:
            prepare(scenario)
        app = scenario.start()
        try:
            scenario.step = "starting"
            app.wait_for_app()
            if sign_in_first:
                scenario.step = "signing in"
                # A profile a command already signed in on opens on the home shell (the splash comes first).
                wait_until(lambda: app.find_now("field", "البريد الإلكتروني") or app.find_now("tab", ARABIC["tabs"][0]),
                           40, "the sign-in form or the home shell")
                if not app.find_now("tab", ARABIC["tabs"][0]):
                    sign_in(app, scenario.email, scenario.password)
                land_on_home(app, ARABIC, right_to_left=True)
            for what, step in steps:
                scenario.step = what
                step(scenario)
        except Exception:
            traceback.print_exc()
            shot = app.screenshot("failure")
            tree = os.path.join(args.artifacts, "tree.txt")
            print("What the accessibility tree showed:\n" + app.dump(tree))
            print("FAILED while %s; tree: %s; screenshot: %s; program log: %s"
                  % (scenario.step, tree, shot, app.log_path))
            return 1
        finally:
            app.close()
        warnings = qml_warnings(app.log_path)
        if warnings:
            print("FAILED: the program's log holds %d QML warning(s) (log: %s):\n%s"
                  % (len(warnings), app.log_path, "\n".join(warnings)))
            return 1
        if verify:
            problem = verify(scenario)
            if problem:
                print("FAILED: " + problem)
                return 1
    print("passed: " + passed)
    return 0
