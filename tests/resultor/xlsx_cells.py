"""Prints what a spreadsheet program reads from a workbook, one line per fact, for the tests:
each sheet's frozen cell and filter, then every cell as `sheet!A1 <type> <value> <number format>`,
with the type as openpyxl gives it (str, int, float, datetime, timedelta)."""
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
for sheet in book.worksheets:
    print(f'{sheet.title} frozen {sheet.freeze_panes} filter {sheet.auto_filter.ref}')
    for letter, dimension in sorted(sheet.column_dimensions.items()):
        if dimension.width:
            print(f'{sheet.title}!{letter} width {dimension.width:g}')
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            value = cell.value
            if isinstance(value, float):
                value = f'{value:.6g}'
            print(f'{sheet.title}!{cell.coordinate} {type(cell.value).__name__} {value} {cell.number_format}')
