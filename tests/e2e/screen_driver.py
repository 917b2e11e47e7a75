"""Driving the real programs where no accessibility bus reaches them: only through the X server,
with xdotool at the places their layout tables give, and by watching their windows' pixels.

Each step waits for a window, a change on screen or a change of a data file, each with a
deadline of its own. No accessibility bus and no D-Bus session are needed, so this serves the
programs under Wine and the programs running on other machines whose windows come to this
display alike.
"""

import ctypes
import os
import subprocess
import time

from road_layout import ANSWER_OPTIONS, CLIENT_SIZES, PROGRESS_LINE, RADIO_MARK_X, TWIPS_PER_PIXEL
from verdicts import DriverError, check

TITLES = {'Questionnaire': 'Test', 'Resultor': 'Resultor', 'Quizsmith': 'Quizsmith'}

# Go ignores a press that comes sooner than the double-click interval (500 ms on Windows, 400 ms
# in Qt) after a new screen or question; a deliberate press waits longer than either.
SETTLE_SECONDS = 0.8
WAIT_SECONDS = 30


def wait_for(what, condition, seconds=WAIT_SECONDS):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise DriverError(f'waited {seconds} s for {what}')
        time.sleep(0.1)


def xdotool(*arguments):
    completed = subprocess.run(['xdotool', *map(str, arguments)], capture_output=True, text=True,
                               timeout=WAIT_SECONDS)
    return completed.stdout.split()


def windows_named(title):
    return [int(window) for window in xdotool('search', '--onlyvisible', '--name', f'^{title}$')]


def geometry(window):
    """The window's place and size on the display: (x, y, width, height)."""
    lines = subprocess.run(['xdotool', 'getwindowgeometry', '--shell', str(window)], capture_output=True,
                           text=True, timeout=WAIT_SECONDS).stdout.split()
    values = dict(line.split('=', 1) for line in lines if '=' in line)
    return tuple(int(values[name]) for name in ('X', 'Y', 'WIDTH', 'HEIGHT'))


def size_of(window):
    return geometry(window)[2:]


def pixels(window, hidden=None):
    """The window's contents as raw RGB bytes with the hidden rectangle (left, top, width,
    height in pixels) blanked, or None while it cannot be captured."""
    completed = subprocess.run(['import', '-window', str(window), '-depth', '8', 'rgb:-'],
                               capture_output=True, timeout=WAIT_SECONDS)
    if completed.returncode != 0 or not completed.stdout:
        return None
    if hidden is None:
        return completed.stdout
    image = bytearray(completed.stdout)
    width = size_of(window)[0]
    left, top, hidden_width, hidden_height = hidden
    for row in range(top, top + hidden_height):
        start = 3 * (row * width + left)
        image[start:start + 3 * hidden_width] = bytes(3 * hidden_width)
    return bytes(image)


def steady(window, hidden=None, seconds=0.3):
    """The window's pixels when they stayed the same for `seconds`, else None."""
    first = pixels(window, hidden)
    time.sleep(seconds)
    return first is not None and pixels(window, hidden) == first and first


def wait_until_drawn(window, display_before, what, seconds=WAIT_SECONDS):
    """Waits for a window that has just come on screen to show something else than what lay at
    its place on the display before (`display_before`: pixels('root') from then), and to hold
    still: a program on a slow machine maps its window well before it draws into it."""
    left, top, width, height = geometry(window)
    screen_width = int(xdotool('getdisplaygeometry')[0])
    under = b''.join(display_before[3 * (row * screen_width + left):3 * (row * screen_width + left + width)]
                     for row in range(top, top + height))
    wait_for(what, lambda: (now := pixels(window)) is not None and now != under, seconds)
    return wait_for(f'{what} to hold still', lambda: steady(window), seconds)


def wait_for_change(program, before, what, seconds=WAIT_SECONDS):
    """Waits for the program's window to show something else than before, then for it to hold
    still; the clock of the progress line neither counts as a change nor stops it holding still."""
    wait_for(what, lambda: (now := program.pixels()) is not None and now != before, seconds)
    still = wait_for(f'{what} to hold still', lambda: steady(program.window, program.ticking), seconds)
    time.sleep(SETTLE_SECONDS)
    return still


def click(window, x, y, count=1):
    xdotool('mousemove', '--window', window, x, y, 'click', '--repeat', count, '--delay', 80, 1)


# The keys of the US layout for the characters typed besides letters and digits.
KEY_NAMES = {' ': (False, 'space'), '?': (True, 'slash'), '.': (False, 'period'), '/': (False, 'slash')}


def type_text(text):
    """Types key by key, holding Shift down itself: Wine reads Shift from the keyboard's state,
    which xdotool's type does not change for a capital."""
    for character in text:
        shifted, name = KEY_NAMES.get(character, (character.isupper(), character.lower()))
        keys = ['keydown', 'Shift_L', 'key', name, 'keyup', 'Shift_L'] if shifted else ['key', name]
        xdotool(*keys)


def key(*keys):
    """Keys to the window with the keyboard: a window that Wine's own events reach (xdotool's
    events aimed at one window are synthetic, and Wine does not read its modifiers from them)."""
    xdotool('key', *keys)


def pixel_at(image, width, x, y):
    offset = 3 * (y * width + x)
    return tuple(image[offset:offset + 3])


def png_pixel(path, x, y):
    """The colour of one pixel of a PNG as (red, green, blue)."""
    completed = subprocess.run(['convert', path, '-crop', f'1x1+{x}+{y}', '-depth', '8', 'rgb:-'],
                               capture_output=True, check=True, timeout=WAIT_SECONDS)
    return tuple(completed.stdout[:3])


def capture(window, path):
    subprocess.run(['import', '-window', str(window), path], check=True, timeout=WAIT_SECONDS)


def screenshot(window, folder, name):
    """Captures the window as the PNG `name` in the folder of a run's screenshots, and says so."""
    path = os.path.join(folder, name + '.png')
    capture(window, path)
    print(f'captured {path}')


class _ClientMessage(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('window', ctypes.c_ulong),
                ('message_type', ctypes.c_ulong), ('format', ctypes.c_int),
                ('data', ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [('client', _ClientMessage), ('pad', ctypes.c_long * 24)]


def close_window(window):
    """Asks a window to close as a window manager's close box does (WM_DELETE_WINDOW).

    There is no window manager on the test display, and xdotool's windowclose destroys the
    window instead of asking the program, so the close request is sent through Xlib directly.
    """
    xlib = ctypes.CDLL('libX11.so.6')
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(_Event)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        raise DriverError('cannot open the X display to close a window')
    try:
        event = _Event()
        event.client.type = 33  # ClientMessage
        event.client.window = window
        event.client.message_type = xlib.XInternAtom(display, b'WM_PROTOCOLS', 0)
        event.client.format = 32
        event.client.data[0] = xlib.XInternAtom(display, b'WM_DELETE_WINDOW', 0)
        event.client.data[1] = 0  # CurrentTime
        if not xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            raise DriverError(f'cannot send the close request to window {window}')
        xlib.XFlush(display)
    finally:
        xlib.XCloseDisplay(display)


class LaidOutWindow:
    """The main window of one of the programs, found by its title once the program shows it, and
    driven at the positions of its layout table."""

    def __init__(self, name, seconds, running=lambda: True):
        self.name = name

        def shown():
            check(running(), f'{name} ended before showing its window')
            return next(iter(windows_named(TITLES[name])), None)
        self.window = wait_for(f'the window of {name}', shown, seconds)
        width, height = CLIENT_SIZES[name]
        wait_for(f'{name} to take its size', lambda: size_of(self.window)[0] == width, seconds)
        self.client_top = size_of(self.window)[1] - height
        check(0 <= self.client_top < 40, f'{name} is {size_of(self.window)} pixels, its layout {width}x{height}')
        self.ticking = None
        if name == 'Questionnaire':
            left, top, width, height = PROGRESS_LINE
            self.ticking = (left // TWIPS_PER_PIXEL, self.client_top + top // TWIPS_PER_PIXEL,
                            width // TWIPS_PER_PIXEL, height // TWIPS_PER_PIXEL)
        wait_for(f'{name} to finish drawing', lambda: steady(self.window, self.ticking), seconds)

    def pixels(self):
        return pixels(self.window, self.ticking)

    def at(self, left, top, width, height):
        return ((left + width // 2) // TWIPS_PER_PIXEL,
                self.client_top + (top + height // 2) // TWIPS_PER_PIXEL)

    def click(self, control, count=1):
        click(self.window, *self.at(*control), count)

    def type_into(self, control, text, seconds=WAIT_SECONDS):
        """Clicks into a text box and types once the window has the keyboard: a program on a slow
        machine takes the keyboard only when it has handled the click, and what is typed before
        goes to the window that had it."""
        self.click(control)
        wait_for(f'{self.name} to take the keyboard', lambda: xdotool('getwindowfocus') == [str(self.window)],
                 seconds)
        type_text(text)

    def message_box(self, seconds=WAIT_SECONDS):
        """The window titled with the program's name that is not its main window: its message box."""
        return wait_for(f'a message box of {self.name}', lambda: next(
            (window for window in windows_named(self.name) if window != self.window), None), seconds)


def choose_answer(exam, index, shown, seconds=WAIT_SECONDS):
    """Selects answer `index` on Questionnaire's question screen `shown`, as the question came on
    screen; returns the new screen. The first answer comes preselected, so choosing it changes
    nothing."""
    _, top, _, height = ANSWER_OPTIONS[index]
    click(exam.window, RADIO_MARK_X, exam.client_top + (top + height // 2) // TWIPS_PER_PIXEL)
    if index == 0:
        return shown
    return wait_for_change(exam, shown, f'answer {index + 1} to be selected', seconds)
