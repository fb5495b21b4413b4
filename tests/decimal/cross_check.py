#!/usr/bin/env python3
"""Random operands and their exact results from Python's decimal module.

Usage: cross_check.py SEED COUNT
Prints one case per line: operation, a, b and the expected result, separated
by tabs. Addition, subtraction and multiplication are exact; a quotient is
cut toward zero after the digit of exponent min(adj(a) - adj(b) - 30, 0),
where adj is the exponent of the first significant digit (0 for zero),
except that a divisor of plus or minus a power of ten gives the exact quotient.
"""
import random
import sys
from decimal import Decimal, localcontext
from fractions import Fraction


def operand(rng):
    """A number text in one of the forms callers hand over."""
    kind = rng.random()
    if kind < 0.05:
        return rng.choice(["0", "-0", "0.", "0.000", ".0", "-0.0", "00"])
    # Digit counts cluster around the 8/9 boundary of the short and long methods.
    int_digits = rng.choice([0, 0, 1, 2, 3, 5, 8, 9, 10, 15, 20, 25, 30])
    frac_digits = rng.choice([0, 0, 1, 2, 4, 7, 8, 9, 12, 20, 30])
    text = "".join(rng.choice("0123456789") for _ in range(int_digits))
    if rng.random() < 0.2:
        text = "0" * rng.randint(1, 3) + text
    frac = "".join(rng.choice("0123456789") for _ in range(frac_digits))
    if rng.random() < 0.2:
        frac += "0" * rng.randint(1, 3)
    if frac or rng.random() < 0.2:
        text += "." + frac
    if text in ("", "."):
        text = "0"
    if rng.random() < 0.4:
        text = "-" + text
    if rng.random() < 0.4:
        text = canonical(Decimal(text))
    return text


def canonical(value):
    """The canonical text: no exponent, no leading or trailing zeros, ".5"."""
    if value == 0:
        return "0"
    text = format(abs(value), "f")
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    if text.startswith("0."):
        text = text[1:]
    return ("-" if value < 0 else "") + text


def adjusted(value):
    return 0 if value == 0 else value.adjusted()


def cut_quotient(a, b):
    if abs(b).normalize().as_tuple().digits == (1,):
        # Dividing by plus or minus a power of ten only moves the point.
        return a / b
    place = min(adjusted(a) - adjusted(b) - 30, 0)
    exact = Fraction(a) / Fraction(b)
    scaled = abs(exact) / Fraction(10) ** place
    units = scaled.numerator // scaled.denominator
    result = Decimal(units).scaleb(place)
    return -result if exact < 0 else result


def main():
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    with localcontext() as context:
        context.prec = 1000
        for _ in range(count):
            op = rng.choice("+-*/")
            a_text, b_text = operand(rng), operand(rng)
            a, b = Decimal(a_text), Decimal(b_text)
            if op == "+":
                expected = a + b
            elif op == "-":
                expected = a - b
            elif op == "*":
                expected = a * b
            else:
                if b == 0:
                    continue
                expected = cut_quotient(a, b)
            print(f"{op}\t{a_text}\t{b_text}\t{canonical(expected)}")


if __name__ == "__main__":
    main()
