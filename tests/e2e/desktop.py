"""Driving the real programs on an X server as a user would, and reading their windows as a
screen reader does.

Input goes only through xdotool (mouse clicks at layout positions, typed text, keys); what the
windows show is read through AT-SPI. Every wait has a deadline, so a program that does not
answer fails the run with a message instead of hanging it.
"""

import os
import subprocess
import time

from gi.repository import Gio, GLib
from screen_driver import close_window  # noqa: F401  (the drivers close windows through desktop)
from verdicts import DriverError

# The layout tables are in twips; at 96 dots per inch 15 twips are one pixel.
TWIPS_PER_PIXEL = 15

WAIT_SECONDS = 20.0

# A program's start (its first window, then its arrival on the accessibility bus) waits longer:
# under a sanitizer on a machine busy with other tests, loading Qt and joining the accessibility
# bus can take many times its usual second.
START_SECONDS = 90.0


def start_accessibility_bus():
    """Starts the accessibility bus before any program: Qt joins it only if it is already there."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync('org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus', 'GetAddress', None,
                  GLib.VariantType('(s)'), Gio.DBusCallFlags.NONE, 10000, None)


# pyatspi connects to the accessibility bus when imported.
start_accessibility_bus()
import pyatspi  # noqa: E402


def pump_events():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, probe, seconds=WAIT_SECONDS):
    """Polls probe() until it returns something true and returns that; fails after seconds."""
    deadline = time.monotonic() + seconds
    last = None
    while True:
        pump_events()
        try:
            result = probe()
        except (GLib.Error, RuntimeError, LookupError, AttributeError) as error:
            result, last = None, error
        if result:
            return result
        if time.monotonic() > deadline:
            detail = f' (last error: {last})' if last else ''
            raise DriverError(f'timed out after {seconds:.0f} s waiting for {what}{detail}')
        time.sleep(0.05)


def program_environment(runtime):
    """The environment of a program under test on this X server: the xcb platform with the
    accessibility bridge on, a runtime folder of its own (made here) and a UTF-8 locale."""
    os.mkdir(runtime, 0o700)
    return dict(os.environ, QT_QPA_PLATFORM='xcb', QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1',
                XDG_RUNTIME_DIR=runtime, LC_ALL='C.UTF-8', LANG='C.UTF-8')


def run(arguments, seconds=WAIT_SECONDS):
    try:
        completed = subprocess.run(arguments, capture_output=True, text=True, timeout=seconds)
    except subprocess.TimeoutExpired:
        raise DriverError(f'{" ".join(arguments)} did not finish within {seconds:.0f} s') from None
    if completed.returncode != 0:
        raise DriverError(f'{" ".join(arguments)} failed: {completed.stderr.strip()}')
    return completed.stdout


def visible_windows(title):
    """X window ids of the visible top-level windows whose title is exactly title."""
    completed = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', f'^{title}$'],
                               capture_output=True, text=True, timeout=WAIT_SECONDS)
    return [int(line) for line in completed.stdout.split()]


def visible_titles():
    """The titles of all visible windows, for a failure message."""
    completed = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '.',
                                'getwindowname', '%@'],
                               capture_output=True, text=True, timeout=WAIT_SECONDS)
    return completed.stdout.split('\n')[:-1]


def wait_for_window(title, excluding=(), seconds=WAIT_SECONDS, alive=lambda: True):
    """Waits for a visible window titled title; fails early when alive() turns false."""
    def probe():
        if not alive():
            raise DriverError(f'ended before showing a window titled "{title}"')
        return next((w for w in visible_windows(title) if w not in excluding), None)
    try:
        return wait_for(f'a visible window titled "{title}"', probe, seconds)
    except DriverError as error:
        raise DriverError(f'{error}; visible windows: {visible_titles()}') from None


def click(window, x, y):
    """A left click at pixel x, y of the window's client area (no frame without a window manager)."""
    run(['xdotool', 'mousemove', '--window', str(window), str(x), str(y), 'click', '1'])


def twips_centre(program, left, top, width, height):
    """The middle of a control placed by the layout table (twips), in pixels of the window."""
    return ((left + width // 2) // TWIPS_PER_PIXEL,
            program.client_top + (top + height // 2) // TWIPS_PER_PIXEL)


def click_twips(program, left, top, width, height):
    """A left click into the middle of a control of the program's main window."""
    click(program.window, *twips_centre(program, left, top, width, height))


def click_on_screen(x, y):
    run(['xdotool', 'mousemove', str(x), str(y), 'click', '1'])


def type_text(text):
    run(['xdotool', 'type', '--delay', '30', '--', text])


def key(*names):
    run(['xdotool', 'key', '--delay', '30', *names])


def capture(window, path):
    """Captures the window as a PNG and returns its size in pixels (width, height)."""
    run(['import', '-window', str(window), path])
    size = run(['identify', '-format', '%w %h', path]).split()
    return int(size[0]), int(size[1])


def pixel(path, x, y):
    """The colour of one pixel of a PNG as (red, green, blue)."""
    text = run(['convert', path, '-format', f'%[fx:int(255*p{{{x},{y}}}.r)] '
                f'%[fx:int(255*p{{{x},{y}}}.g)] %[fx:int(255*p{{{x},{y}}}.b)]', 'info:'])
    return tuple(int(value) for value in text.split())


# Reading the windows through AT-SPI.

def descendants(accessible):
    for index in range(accessible.childCount):
        child = accessible.getChildAtIndex(index)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def is_showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def is_checked(accessible):
    return accessible.getState().contains(pyatspi.STATE_CHECKED)


def text_of(accessible):
    """What a text box holds."""
    text = accessible.queryText()
    return text.getText(0, text.characterCount)


def screen_centre(accessible):
    extents = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return extents.x + extents.width // 2, extents.y + extents.height // 2


class Program:
    """One of the suite's programs, started from the data folder under test."""

    def __init__(self, folder, name, title, environment):
        self.name = name
        self.title = title
        self.process = subprocess.Popen([os.path.join(folder, name)], cwd=folder, env=environment,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        try:
            self.window = wait_for_window(title, seconds=START_SECONDS,
                                          alive=lambda: self.process.poll() is None)
        except DriverError as error:
            raise DriverError(f'{name}: {error}\n{self.stop()}') from None
        self.application = wait_for(f'{name} on the accessibility bus', self._find_application,
                                    START_SECONDS)
        self.client_top = self._menu_bar_height()

    def click(self, control, count=1):
        """Clicks (`count` times, as quick as a double click) into the middle of a control placed
        by the layout table."""
        x, y = twips_centre(self, *control)
        run(['xdotool', 'mousemove', '--window', str(self.window), str(x), str(y),
             'click', '--repeat', str(count), '--delay', '80', '1'])

    def _find_application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            if application is not None and application.name == self.name:
                return application
        return None

    def _menu_bar_height(self):
        """The layout's client area starts below the menu bar, where a window has one."""
        menu_bar = self.find(pyatspi.ROLE_MENU_BAR)
        if menu_bar is None:
            return 0
        return menu_bar.queryComponent().getExtents(pyatspi.WINDOW_COORDS).height

    def find(self, role, name=None, showing=True):
        """The control with this role (and accessible name), or None."""
        for accessible in descendants(self.application):
            if accessible.getRole() != role or (name is not None and accessible.name != name):
                continue
            if not showing or is_showing(accessible):
                return accessible
        return None

    def all(self, role, showing=True):
        return [a for a in descendants(self.application)
                if a.getRole() == role and (not showing or is_showing(a))]

    def control(self, role, name):
        return wait_for(f'{self.name}: {role} "{name}"', lambda: self.find(role, name))

    def labels(self):
        return [label.name for label in self.all(pyatspi.ROLE_LABEL)]

    def message_box(self, text):
        """Waits for a message box of the program showing text; returns (dialog, X window)."""
        def probe():
            for accessible in descendants(self.application):
                if accessible.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT) \
                        and is_showing(accessible) \
                        and any(child.name == text for child in descendants(accessible)):
                    return accessible
            return None
        dialog = wait_for(f'{self.name}: a message box saying "{text}"', probe)
        # A message box's title is the program's name, which can be the main window's title too.
        window = wait_for_window(self.name, excluding=(self.window,))
        return dialog, window

    def answer(self, dialog, button):
        """Clicks a button of a message box and waits until the box is gone."""
        push = wait_for(f'{self.name}: button "{button}" in the message box',
                        lambda: next((b for b in descendants(dialog)
                                      if b.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                      and b.name.replace('&', '') == button), None))
        click_on_screen(*screen_centre(push))
        wait_for(f'{self.name}: the message box to close', lambda: not any(
            a.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT) and is_showing(a)
            for a in descendants(self.application)))

    def wait_for_exit(self, seconds=WAIT_SECONDS):
        try:
            output, _ = self.process.communicate(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.communicate()
            raise DriverError(f'{self.name} did not end within {seconds:.0f} s') from None
        if self.process.returncode != 0:
            raise DriverError(f'{self.name} ended with exit status {self.process.returncode}:\n'
                              f'{output}')

    def stop(self):
        """Ends the program if it still runs; returns what it wrote to stdout and stderr."""
        if self.process.returncode is not None:
            return ''
        if self.process.poll() is None:
            self.process.kill()
        output, _ = self.process.communicate()
        return output or ''

