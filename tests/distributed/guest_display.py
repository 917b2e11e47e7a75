"""This machine's X server, reached from the guest PCs of an SMB share, so that programs running
in the guests open their windows on it.

QEMU forwards the display's port at an address that exists only inside the guests to a relay
(display_relay.py) that it starts for each connection, which carries the connection to the X
server's local socket: the server itself listens on no network at all. The guests take the
server's cookie from a file of their own, a copy of it that holds for any address the display
is reached at.

    display = GuestDisplay(folder)           # under an X server (DISPLAY, XAUTHORITY set)
    SmbShare(..., forwards=[display.forward()])
    pc.start(name, [program], display.environment(home))
"""

import os
import re
import subprocess
import sys

# The address at which a guest reaches the display.
GUEST_DISPLAY_ADDRESS = '10.0.2.101'
X_PORT_BASE = 6000
RELAY = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'display_relay.py')


class DisplayError(Exception):
    pass


def display_number():
    """The number of this process's local display (DISPLAY :N or :N.S), or None."""
    match = re.fullmatch(r'(?:unix)?:(\d+)(?:\.\d+)?', os.environ.get('DISPLAY', ''))
    return int(match.group(1)) if match else None


def skip_reason():
    if display_number() is None:
        return 'no local X display (run under xvfb-run)'
    return None


class GuestDisplay:
    def __init__(self, folder):
        self.number = display_number()
        if self.number is None:
            raise DisplayError(f'DISPLAY {os.environ.get("DISPLAY")!r} is not a local display')
        self.socket = f'/tmp/.X11-unix/X{self.number}'
        if not os.path.exists(self.socket):
            raise DisplayError(f'the X server has no socket at {self.socket}')
        self.authority = os.path.join(folder, 'guest-xauthority')
        self.write_authority()

    def write_authority(self):
        """The server's cookie for every address (the family of the entry set to "wild"), since the
        guests reach the display at an address this machine's entry does not name."""
        listed = subprocess.run(['xauth', 'nlist', f':{self.number}'], capture_output=True, text=True)
        entries = [line for line in listed.stdout.split('\n') if line.strip()]
        if listed.returncode != 0 or not entries:
            raise DisplayError(f'no cookie of display :{self.number}: {listed.stderr.strip()}')
        wild = ''.join('ffff' + line[4:] + '\n' for line in entries)
        merged = subprocess.run(['xauth', '-f', self.authority, 'nmerge', '-'], input=wild,
                                capture_output=True, text=True)
        if merged.returncode != 0:
            raise DisplayError(f'xauth nmerge failed: {merged.stderr.strip()}')
        os.chmod(self.authority, 0o644)

    def forward(self):
        """The guestfwd rule that takes the guests' connections to the display."""
        return (f'guestfwd=tcp:{GUEST_DISPLAY_ADDRESS}:{X_PORT_BASE + self.number}-cmd:'
                f'{sys.executable} {RELAY} {self.socket}')

    def environment(self, home):
        """The environment of a program with windows in a guest: the display through the network
        (so without shared memory), and a home and runtime folder below `home`, which the guest
        must be able to write."""
        return {'DISPLAY': f'{GUEST_DISPLAY_ADDRESS}:{self.number}', 'XAUTHORITY': self.authority,
                'QT_QPA_PLATFORM': 'xcb', 'QT_X11_NO_MITSHM': '1', 'HOME': home,
                'XDG_RUNTIME_DIR': os.path.join(home, 'runtime'), 'LC_ALL': 'C.UTF-8', 'LANG': 'C.UTF-8'}
