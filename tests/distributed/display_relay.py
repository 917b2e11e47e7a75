"""Carries one X connection of a guest PC to this machine's X server: QEMU starts it for each
connection the guest opens to the display's forwarded port, with that connection on standard
input and output, and it copies bytes both ways to the server's local socket until either side
closes.

    display_relay.py SOCKET
"""

import select
import socket
import sys

from server_relay import pass_on


def relay(path):
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.connect(path)
    guest_in, guest_out = sys.stdin.fileno(), sys.stdout.fileno()
    while True:
        ready, _, _ = select.select([guest_in, server], [], [])
        if not pass_on(ready, guest_in, guest_out, server):
            return


if __name__ == '__main__':
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    try:
        relay(sys.argv[1])
    except OSError as error:
        # QEMU passes this on to its own output, the guest's console log.
        print(f'display relay to {sys.argv[1]}: {error}', file=sys.stderr)
        sys.exit(1)
