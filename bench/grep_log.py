#!/usr/bin/env python3
"""Writes the log that vmrutil grep is measured on: lines of 80 characters
(79 and a line feed) of lower-case words and numbers, every 97th line an
"ERROR <n>: ..." line and every 89th one holding "value<n>=" .

usage: grep_log.py <file> [MiB]      (default 200)

The measurement, as whole processes beside the system's grep, for each of
the two patterns (a literal-prefixed one and a class-and-star one):

  /usr/bin/time -v vmrutil grep -c 'ERROR [0-9]+:' <file>
  /usr/bin/time -v grep -E -c 'ERROR [0-9]+:' <file>
  /usr/bin/time -v vmrutil grep -c '[a-z]*[0-9]+=' <file>
  /usr/bin/time -v grep -E -c '[a-z]*[0-9]+=' <file>

Both print the same count; the bound is vmrutil within 1.5 times grep's
elapsed time (median of several runs, the file in the page cache).
"""
import random
import sys


def line(rng, i):
    if i % 97 == 0:
        head = "ERROR %d: " % rng.randrange(10000)
    elif i % 89 == 0:
        head = "value%d= " % rng.randrange(100)
    else:
        head = ""
    words = [head.rstrip()] if head else []
    length = len(head)
    while length < 79:
        if rng.randrange(10) == 0:
            w = str(rng.randrange(100000))
        else:
            w = "".join(chr(97 + rng.randrange(26)) for _ in range(2 + rng.randrange(8)))
        words.append(w)
        length += len(w) + 1
    return " ".join(words)[:79].ljust(79) + "\n"


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[4], file=sys.stderr)
        return 2
    size = (int(argv[2]) if len(argv) > 2 else 200) << 20
    rng = random.Random(2026)
    # A block of distinct lines repeated: the log is large, its making quick.
    block = "".join(line(rng, i) for i in range(1, 97 * 89 + 1))
    with open(argv[1], "w") as out:
        written = 0
        while written + len(block) <= size:
            out.write(block)
            written += len(block)
        out.write(block[: (size - written) // 80 * 80])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
