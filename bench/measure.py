"""What the benchmarks that drive the board share. Importing this puts the tests' board fixtures within reach."""

import math
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "system"))


def seconds_of(action):
    start = time.perf_counter()
    action()
    return time.perf_counter() - start


def report(measure, value, reference, reference_value, limit, unit="s", ratio=None):
    """Prints one row of the table, and returns whether the ratio is within its limit. The ratio is that of the two
    values unless it is given, such as the median of the ratios of interleaved rounds; against nothing it is infinite."""
    if ratio is None:
        ratio = value / reference_value if reference_value else math.inf
    print(f"| {measure} | {value:.3f} {unit} | {reference} | {reference_value:.3f} {unit} | {ratio:.2f} | {limit:.2f} |")
    return ratio <= limit
