"""The bytes that the road of one exam leaves in the data folder, on every system.

The bank of three questions, and one record with what the clock decides (its date text and total
time) taken from the file itself, so that every other byte is compared exactly.
"""

import datetime
import re
import struct

BANK = [
    ('Which organ clears most drugs from the blood?', ('Heart', 'Liver', 'Lung', 'Skin'), 1),
    ('What does mg stand for?', ('Megagram', 'Microgram', 'Millilitre', 'Milligram'), 3),
    ('Which route acts fastest?', ('Oral', 'Topical', 'Intravenous', 'Rectal'), 2),
]


def text_bytes(text):
    encoded = text.encode('cp1252')
    return struct.pack('<H', len(encoded)) + encoded


def bank_bytes(bank):
    data = struct.pack('<h', len(bank))
    for question, answers, correct in bank:
        data += b''.join(text_bytes(text) for text in (question, *answers)) + bytes([correct])
    return data


def record_bytes(employee, first, last, date, total_time, wrong):
    """One record of a results file, without the count in front of the records."""
    return (struct.pack('<i', employee) + b''.join(text.encode('cp1252') + b'\0' for text in (first, last, date))
            + struct.pack('<ih', total_time, len(wrong)) + b''.join(struct.pack('<h', p) for p in wrong))


def split_record(data):
    """(employee, first, last, date, total time, wrong positions, bytes used) of one record."""
    employee, = struct.unpack_from('<i', data, 2)
    texts, offset = [], 6
    for _ in range(3):
        end = data.index(b'\0', offset)
        texts.append(data[offset:end].decode('cp1252'))
        offset = end + 1
    total_time, wrong_count = struct.unpack_from('<ih', data, offset)
    offset += 6
    wrong = list(struct.unpack_from(f'<{wrong_count}h', data, offset))
    return employee, *texts, total_time, wrong, offset + 2 * wrong_count


def record_date(data):
    return split_record(data)[3]


def is_today(date):
    """Whether a short date text, in whatever order its locale writes it, can be today's."""
    today = datetime.date.today()
    return bool(re.fullmatch(r'[0-9A-Za-z/.\- ]+', date)) and str(today.day) in date \
        and f'{today.year % 100:02d}' in date


def one_record_bytes(data, employee, first, last, wrong):
    """The results file of one record as it must be, with the date text and the total time read
    from data: (expected bytes, date text, total time)."""
    _, _, _, date, total_time, _, _ = split_record(data)
    expected = (struct.pack('<h', 1) + struct.pack('<i', employee)
                + b''.join(text.encode('cp1252') + b'\0' for text in (first, last, date))
                + struct.pack('<ih', total_time, len(wrong))
                + b''.join(struct.pack('<h', position) for position in wrong))
    return expected, date, total_time
