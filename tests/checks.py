"""What the end-to-end scripts report: each check that holds is printed, the first that fails
ends the script's run with its text."""


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)
    print("ok:", what)
