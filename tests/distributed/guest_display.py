"""An X server of this test's own (Xvfb) on this machine, reached from the guest PCs of an SMB
share, so that programs running in the guests open their windows on it.

The server listens on no network, only on its local socket. QEMU forwards the display's port,
at an address that exists only inside the guests, to a relay (display_relay.py) that it starts
for each connection and that carries the connection to that socket. The server takes a cookie
of this run's own; the file that hands it to the clients names it for every address, so that
it holds both for this machine's clients (xdotool, import) and for the guests, which read the
file through their view of this machine's root.

    with GuestDisplay(folder) as display:    # sets DISPLAY and XAUTHORITY for this process
        SmbShare(..., forwards=[display.forward()])
        pc.start(name, [program], display.environment(home))

On leaving the block, also after a failure, the server is stopped by its process id.
"""

import os
import secrets
import select
import shutil
import struct
import subprocess
import sys

from glustervolume import Fixture, VolumeError
from smbshare import stop_process

# The address at which a guest reaches the display.
GUEST_DISPLAY_ADDRESS = '10.0.2.101'
X_PORT_BASE = 6000
SCREEN = '1024x768x24'
START_SECONDS = 30
RELAY = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'display_relay.py')
COOKIE_NAME = b'MIT-MAGIC-COOKIE-1'
# The family of an entry of an authority file that matches a display at any address.
FAMILY_WILD = 0xffff


def skip_reason():
    if not shutil.which('Xvfb'):
        return 'Xvfb is missing (package xvfb)'
    return None


def authority_entry(number, cookie):
    """One entry of an X authority file: the cookie for display `number` at any address."""
    def counted(data):
        return struct.pack('>H', len(data)) + data
    return struct.pack('>H', FAMILY_WILD) + counted(b'') + counted(str(number).encode()) + counted(
        COOKIE_NAME) + counted(cookie)


class GuestDisplay(Fixture):
    def __init__(self, folder):
        self.folder = folder
        self.cookie = secrets.token_bytes(16)
        self.authority = os.path.join(folder, 'xauthority')
        self.server_authority = os.path.join(folder, 'xauthority-server')
        self.process = None
        self.number_pipe = None
        self.number = None

    def bring_up(self):
        # The server loads every cookie of its file whatever display the entry names, and the
        # display's number is known only once it runs.
        self.write(self.server_authority, 0)
        # The server writes its number again at times, and ends when it cannot, so the pipe stays
        # open as long as the server runs.
        self.number_pipe, writing = os.pipe()
        try:
            with open(os.path.join(self.folder, 'xvfb.log'), 'w') as log:
                self.process = subprocess.Popen(
                    ['Xvfb', '-displayfd', str(writing), '-auth', self.server_authority, '-nolisten', 'tcp',
                     '-noreset', '-screen', '0', SCREEN], pass_fds=(writing,), stdin=subprocess.DEVNULL,
                    stdout=subprocess.DEVNULL, stderr=log)
        finally:
            os.close(writing)
        ready, _, _ = select.select([self.number_pipe], [], [], START_SECONDS)
        told = os.read(self.number_pipe, 16) if ready else b''
        if not told.strip().isdigit():
            raise VolumeError(f'Xvfb did not start within {START_SECONDS} s: {self.log()}')
        self.number = int(told)
        self.write(self.authority, self.number)
        os.environ['DISPLAY'] = f':{self.number}'
        os.environ['XAUTHORITY'] = self.authority

    def write(self, path, number):
        with open(path, 'wb') as file:
            file.write(authority_entry(number, self.cookie))
        os.chmod(path, 0o644)

    def log(self):
        with open(os.path.join(self.folder, 'xvfb.log'), errors='replace') as log:
            return log.read()[-2000:]

    def forward(self):
        """The guestfwd rule that takes the guests' connections to the display."""
        return (f'guestfwd=tcp:{GUEST_DISPLAY_ADDRESS}:{X_PORT_BASE + self.number}-cmd:'
                f'{sys.executable} {RELAY} /tmp/.X11-unix/X{self.number}')

    def environment(self, home):
        """The environment of a program with windows in a guest: the display through the network
        (so without shared memory), and a home and runtime folder below `home`, which the guest
        must be able to write."""
        return {'DISPLAY': f'{GUEST_DISPLAY_ADDRESS}:{self.number}', 'XAUTHORITY': self.authority,
                'QT_QPA_PLATFORM': 'xcb', 'QT_X11_NO_MITSHM': '1', 'HOME': home,
                'XDG_RUNTIME_DIR': os.path.join(home, 'runtime'), 'LC_ALL': 'C.UTF-8', 'LANG': 'C.UTF-8'}

    def tear_down(self):
        if self.process is not None and self.process.poll() is not None:
            print(f'the X server ended on its own with status {self.process.returncode}: {self.log()}',
                  file=sys.stderr)
        stop_process(self.process)
        self.process = None
        if self.number_pipe is not None:
            os.close(self.number_pipe)
            self.number_pipe = None
