"""Whether two systems show the same screens: the captions of each screen compared by their ink.

The two systems draw with different styles (frames, buttons, the radio buttons' marks, the menu
bar) and different font rasterisers: Wine's GDI hints the glyphs fully and rounds each advance
to a whole pixel, and leaves 12-point Liberation Serif without grey edges as the font asks;
Qt's FreeType on Linux places glyphs at fractional advances with grey edges. So what must agree,
and is compared, is where each caption's text lies: within each caption's place (road_layout's
CAPTION_PLACES), the text's lines of ink (a pixel counts as ink where it is darker than half
the place's background) and the extent of each line. Two pixels apart is alike: full and light
hinting put an edge or a baseline a pixel apart, and each system may round it the other way.
A line's end may lie three pixels apart and further by 2 % of its length: the whole-pixel
advances drift from the fractional ones, by up to half a pixel a letter on the short captions
and by 9 pixels on the 455 of the longest line (measured on the road's screens, where no other
edge lay more than 3 pixels apart). A caption cut off, a line that wraps elsewhere or is hidden,
a wider or narrower face, all differ by more: a letter of these captions is 5 pixels wide or
more, a line 13 pixels high, and Wine's stand-in faces before the font replacements put 43
edges of these screens beyond the tolerance.
"""

import os
import subprocess

from road_layout import CAPTION_PLACES, CLIENT_SIZES, CLOCK, ROWS, TWIPS_PER_PIXEL

EDGE_PIXELS = 2
END_PIXELS = 3
DRIFT = 0.02


class Image:
    def __init__(self, path):
        size = subprocess.run(['identify', '-format', '%w %h', path], capture_output=True, text=True,
                              check=True, timeout=30).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.rgb = subprocess.run(['convert', path, '-depth', '8', 'rgb:-'], capture_output=True, check=True,
                                  timeout=30).stdout

    def luminance(self, x, y):
        offset = 3 * (y * self.width + x)
        red, green, blue = self.rgb[offset:offset + 3]
        return (299 * red + 587 * green + 114 * blue) // 1000


def ink_lines(image, left, top, width, height):
    """The lines of text in the rectangle: (top, bottom, left, right) of each, in the rectangle's
    own coordinates."""
    levels = [[image.luminance(x, y) for x in range(left, left + width)] for y in range(top, top + height)]
    counts = {}
    for row in levels:
        for level in row:
            counts[level] = counts.get(level, 0) + 1
    background = max(counts, key=counts.get)
    ink = [[level < background // 2 for level in row] for row in levels]
    # The rows with ink, in runs; a single row without ink inside a line is where a descender's
    # grey edge lies (lines of text lie two rows apart or more).
    rows = [y for y in range(height) if any(ink[y])]
    runs = []
    for y in rows:
        if runs and y - runs[-1][1] <= 2:
            runs[-1][1] = y
        else:
            runs.append([y, y])
    lines = []
    for first, last in runs:
        columns = [x for x in range(width) if any(ink[y][x] for y in range(first, last + 1))]
        lines.append((first, last, columns[0], columns[-1]))
    return lines


def differences(first, second, program, places):
    """What differs between the two screenshots of one screen, as sentences, and the farthest
    that an edge and a line's end lie apart."""
    width, height = CLIENT_SIZES[program]
    found = []
    farthest = [0, 0]
    for name, (left, top, place_width, place_height), kind in places:
        rectangle = [value // TWIPS_PER_PIXEL for value in (left, top, place_width, place_height)]
        rectangle[2] = min(rectangle[2], width - rectangle[0])
        rectangle[3] = min(rectangle[3], height - rectangle[1])
        shown = [ink_lines(image, rectangle[0], image.height - height + rectangle[1], *rectangle[2:])
                 for image in (first, second)]
        if len(shown[0]) != len(shown[1]):
            found.append(f'{name}: {len(shown[0])} lines of text, and {len(shown[1])}')
            continue
        for number, (one, other) in enumerate(zip(*shown), start=1):
            found += [f'{name}, line {number}: {difference}: {one} and {other}'
                      for difference in line_differences(one, other, kind)]
            apart = [abs(a - b) for a, b in zip(one, other)]
            farthest[0] = max(farthest[0], *apart[:3] if kind != ROWS else apart[2:3])
            farthest[1] = max(farthest[1], apart[3] if kind != CLOCK else 0)
    return found, farthest


def line_differences(one, other, kind):
    """How two lines of text (top, bottom, left, right) lie further apart than the tolerance."""
    drift = DRIFT * max(one[3] - one[2], other[3] - other[2])
    if kind == ROWS:
        # Each system's style gives a list's rows their height: the row's text is compared
        # where it lies in its row.
        one, other = (0, one[1] - one[0], one[2], one[3]), (0, other[1] - other[0], other[2], other[3])
    # A centred line drifts at both ends, by half as much.
    allowed = [EDGE_PIXELS, EDGE_PIXELS, EDGE_PIXELS + drift / 2, None if kind == CLOCK else END_PIXELS + drift]
    return [f'its {edge} lies {abs(a - b)} pixels apart (at most {limit:.0f})'
            for edge, a, b, limit in zip(('top', 'bottom', 'left', 'right'), one, other, allowed)
            if limit is not None and abs(a - b) > limit]


def compare_screens(folder, first_prefix, second_prefix):
    """Compares each screen that both systems captured in the folder; prints what it measured
    and returns what differs beyond the tolerance."""
    failures = []
    for screen, (program, places) in CAPTION_PLACES.items():
        paths = [os.path.join(folder, prefix + screen + '.png') for prefix in (first_prefix, second_prefix)]
        images = [Image(path) for path in paths]
        found, (edges, ends) = differences(*images, program, places)
        failures += [f'{screen}: {difference}' for difference in found]
        print(f'{screen}: {len(places)} caption places compared: edges at most {edges} pixels apart, '
              f'line ends {ends}; {len(found)} beyond the tolerance')
    return failures
