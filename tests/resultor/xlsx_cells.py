"""Prints what a spreadsheet program reads from a workbook, one line per fact, for the tests:
each sheet's frozen cell and filter, how it prints, its merged ranges, then every cell as
`sheet!A1 <type> <value> <number format>`, with the type as openpyxl gives it (str, int, float,
datetime, timedelta)."""
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
for sheet in book.worksheets:
    print(f'{sheet.title} frozen {sheet.freeze_panes} filter {sheet.auto_filter.ref}')
    setup = sheet.page_setup
    fit_to_page = sheet.sheet_properties.pageSetUpPr is not None and sheet.sheet_properties.pageSetUpPr.fitToPage
    # A page count left out of the file is 1, as the format says.
    wide = setup.fitToWidth if setup.fitToWidth is not None else 1
    high = setup.fitToHeight if setup.fitToHeight is not None else 1
    fit = f'{wide} wide {high} high' if fit_to_page else 'as large as it is'
    print(f'{sheet.title} prints {setup.orientation} {fit}, repeating {sheet.print_title_rows}')
    for merged in sorted(str(cells) for cells in sheet.merged_cells.ranges):
        print(f'{sheet.title} merged {merged}')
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
