"""How a driven road fails: one error with a message saying what was expected and found."""


class DriverError(Exception):
    pass


def check(condition, message):
    if not condition:
        raise DriverError(message)


def check_equal(actual, expected, what):
    if actual != expected:
        raise DriverError(f'{what}: expected {expected!r}, found {actual!r}')
