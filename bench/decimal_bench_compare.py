#!/usr/bin/env python3
"""Runs decimal_bench and, in the same run, the same operations in CPython's
decimal module at the same precision, and prints each pair's ratio (ours over
CPython's; the goal is 1.5 or below). Ours takes texts and writes a text, so
CPython is timed twice: on Decimal objects made beforehand, and from the texts
to the result's text. Then prints the long loops (roots, exponential,
logarithms) with their cost in 30-digit divisions."""
import json
import subprocess
import sys
import timeit
from decimal import Decimal, Context, ROUND_DOWN, localcontext

BENCH = "@CMAKE_BINARY_DIR@/bench/decimal_bench"

A = "123456789012345.678901234567891"
B = "987654321098765.432109876543211"
EIGHT = "98765.432"
NINE = "987654.321"


def quotient_digits(a, b):
    """The significant digits of our quotient: cut after the digit of
    exponent min(adj(a) - adj(b) - 30, 0), as the library cuts it. CPython
    computes exactly as many at that precision; more would be extra work."""
    a, b = Decimal(a), Decimal(b)
    place = min(a.adjusted() - b.adjusted() - 30, 0)
    with localcontext(Context(prec=1000)):
        cut = (a / b).quantize(Decimal(1).scaleb(place), rounding=ROUND_DOWN)
    return cut.adjusted() - place + 1, cut


# name: (statement, a, b, precision). Sums and products are exact; a quotient
# keeps as many digits as ours.
PAIRS = {
    "BM_Add": ("a + b", A, B, 100),
    "BM_Subtract": ("a - b", A, B, 100),
    "BM_Multiply_30x8": ("a * b", A, EIGHT, 100),
    "BM_Multiply_30x9": ("a * b", A, NINE, 100),
    "BM_Multiply_30x30": ("a * b", A, B, 100),
    "BM_Divide_30by8": ("a / b", A, EIGHT, quotient_digits(A, EIGHT)[0]),
    "BM_Divide_30by9": ("a / b", A, NINE, quotient_digits(A, NINE)[0]),
    "BM_Divide_30by30": ("a / b", A, B, quotient_digits(A, B)[0]),
}


def cpython_ns(statement, a, b, precision):
    """CPython's time for the statement, given the operands as Decimal
    objects (a, b) and as the texts (x, y) that our operations take."""
    context = Context(prec=precision, rounding=ROUND_DOWN, Emax=999999, Emin=-999999)
    setup = {"a": Decimal(a), "b": Decimal(b), "x": a, "y": b, "Decimal": Decimal}
    import decimal

    decimal.setcontext(context)
    if "/" in statement:
        # The same digits as ours, no more.
        assert Decimal(eval(statement, setup)) == quotient_digits(a, b)[1], statement
    timer = timeit.Timer(statement, globals=setup)
    number, _ = timer.autorange()
    best = min(timer.repeat(repeat=7, number=number))
    return best / number * 1e9


def text_statement(statement):
    """The same operation from texts to a text, as ours works: both operands
    converted from their texts, the result written as text."""
    op = statement.split()[1]
    return f"str(Decimal(x) {op} Decimal(y))"


# name: at most this many 30-digit divisions (None: no goal, figure only).
LOOPS = {
    "BM_Root/2": None,
    "BM_Root/1e22": 500,
    "BM_Series/Exp_1": None,
    "BM_Series/Ln_2": None,
    "BM_Series/Ln_1000": 100000,
}
DIVISION = "BM_Divide_30by30"


def main():
    # Both sides take the best of several repetitions: the machine may be
    # shared, and the best run is the one least disturbed.
    args = [BENCH, "--benchmark_format=json", "--benchmark_repetitions=5"] + sys.argv[1:]
    report = json.loads(subprocess.run(args, check=True, capture_output=True, text=True).stdout)
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
    ours = {}
    for run in report["benchmarks"]:
        if run.get("run_type", "iteration") != "iteration":
            continue
        name = run.get("run_name", run["name"])
        time = run["cpu_time"] * scale[run["time_unit"]]
        ours[name] = min(time, ours.get(name, time))
    print(f"{'operation':<22}{'ours ns':>10}{'CPython ns':>12}{'ratio':>7}{'text ns':>10}{'ratio':>7}")
    for name, (statement, a, b, precision) in PAIRS.items():
        if name not in ours:
            continue
        theirs = cpython_ns(statement, a, b, precision)
        text = cpython_ns(text_statement(statement), a, b, precision)
        print(
            f"{name:<22}{ours[name]:>10.1f}{theirs:>12.1f}{ours[name] / theirs:>7.2f}"
            f"{text:>10.1f}{ours[name] / text:>7.2f}"
        )
    print("goal: every ratio 1.5 or below")
    print("CPython ns: the operation on Decimal objects made beforehand (no conversions);")
    print("text ns: from the two texts to the result's text, the work ours does")
    print()
    print(f"{'long loop':<22}{'ours us':>12}{'divisions':>12}{'goal':>10}")
    for name, goal in LOOPS.items():
        if name not in ours or DIVISION not in ours:
            continue
        divisions = ours[name] / ours[DIVISION]
        goal_text = f"<= {goal}" if goal else "-"
        print(f"{name:<22}{ours[name] / 1000:>12.1f}{divisions:>12.0f}{goal_text:>10}")
    if DIVISION in ours:
        print(f"(one {DIVISION}: {ours[DIVISION]:.1f} ns)")


if __name__ == "__main__":
    main()
