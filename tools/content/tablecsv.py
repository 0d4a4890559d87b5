"""Reading and writing the game's ";"-separated tables.

The reader follows the game's table reader rule for rule (rows split at CR,
or at LF when that gives fewer than two rows; a field that begins with a
double quote runs to the next double quote, with no escape), so a check made
here sees exactly the cells the game will see. The writer quotes a field
only when it holds the separator and refuses what the game cannot read back.
"""

SEPARATOR = ";"


class TableError(ValueError):
    pass


def _split_rows(text):
    rows = [r for r in text.split("\r") if r != ""]
    if len(rows) < 2:
        rows = [r for r in text.split("\n") if r != ""]
    return rows


def _split_fields(row):
    """Fields of one row and the problems the game's reader would log."""
    problems = []
    if row.endswith("\r"):
        row = row[:-1]
    fields = []
    p = e = 0
    while e < len(row):
        if p < len(row) and row[p] == '"':
            close = row.find('"', p + 1)
            if close < 0:
                fields.append(row[p + 1:])
                problems.append(f"no closing quote for the field starting at {p}")
                e = len(row)
            else:
                fields.append(row[p + 1:close])
                e = close + 1
                if e < len(row) and row[e] != SEPARATOR:
                    problems.append(f"text after the closing quote at {close}")
                    e = row.find(SEPARATOR, e)
                    if e < 0:
                        e = len(row)
        else:
            e = row.find(SEPARATOR, p)
            if e < 0:
                e = len(row)
            fields.append(row[p:e])
        p = e + 1
    return fields, problems


def parse_text(text):
    """Rows as the game reads them: a list of (fields, problems)."""
    return [_split_fields(row) for row in _split_rows(text)]


def read_file(path):
    """(rows, problems): rows are field lists; problems are (row index, text)."""
    with open(path, "rb") as f:
        raw = f.read()
    problems = []
    if raw.startswith(b"\xef\xbb\xbf"):
        problems.append((0, "starts with a UTF-8 byte order mark"))
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as exc:
        return [], [(0, f"not UTF-8: {exc}")]
    if "\r" in text:
        problems.append((0, "has CR characters; use LF line ends only"))
    rows = []
    for i, (fields, row_problems) in enumerate(parse_text(text)):
        rows.append(fields)
        problems += [(i, p) for p in row_problems]
    return rows, problems


def encode_field(value):
    value = str(value)
    if "\n" in value or "\r" in value:
        raise TableError(f"line break in field {value!r}")
    if SEPARATOR in value or value.startswith('"'):
        if '"' in value:
            raise TableError(f"field {value!r} needs quotes but holds a double quote")
        return f'"{value}"'
    return value


def format_rows(rows):
    return "".join(SEPARATOR.join(encode_field(v) for v in row) + "\n" for row in rows)


def write_file(path, rows):
    """Writes LF-ended UTF-8 without BOM; checks the game reads it back unchanged."""
    text = format_rows(rows)
    back = [fields for fields, _ in parse_text(text)]
    expected = [[str(v) for v in row] for row in rows]
    if back != expected:
        for i, (a, b) in enumerate(zip(back, expected)):
            if a != b:
                raise TableError(f"{path}: row {i} reads back as {a!r}, not {b!r}")
        raise TableError(f"{path}: rows do not read back ({len(back)} for {len(expected)})")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
