#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/.

ckdat/: 4 bytes of kl (little-endian int32), then the bytes of a "ck.dat".
kl/:    text as typed on standard input of wexla-2.
Run from anywhere; the files are committed, this script only documents and
reproduces them.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def record(k, alpha, beta, sk, length=28, closing=None):
    payload = struct.pack("<iddd", k, alpha, beta, sk)
    payload += b"\0" * (length - 28) if length > 28 else b""
    return struct.pack("<i", length) + payload[:max(length, 0)] + struct.pack("<i", length if closing is None else closing)


def few(n):
    return b"".join(record(k, 0.02 + 0.001 * k, 0.005 / k, 0.9526825159210662 / k) for k in range(1, n + 1))


def kl(n):
    return struct.pack("<i", n)


CKDAT = {
    "valid_3": kl(3) + few(3),
    "valid_5_ask_3": kl(3) + few(5),
    "ask_more_than_present": kl(4) + few(3),
    "empty_file": kl(1),
    "kl_zero": kl(0) + few(2),
    "kl_negative": kl(-7) + few(1),
    "truncated_in_payload": kl(3) + few(3)[:36 * 2 + 17],
    "truncated_in_length_word": kl(3) + few(2) + b"\x1c\x00",
    "damaged_length_word": kl(3) + few(1) + b"\x40\x42\x0f\x00" + few(2)[4:],
    "short_length_word": kl(2) + record(1, 1.0, 0.5, 1.0, length=12)[:20],
    "closing_word_differs": kl(2) + record(1, 1.0, 0.5, 1.0, closing=29) + few(1),
    "long_payload": kl(2) + record(1, 1.0, 0.5, 1.0, length=40) + few(1),
    "step_zero": kl(2) + record(0, 1.0, 0.5, 1.0) + few(1),
    "step_negative": kl(2) + record(-3, 1.0, 0.5, 1.0) + few(1),
    "step_at_capacity": kl(2) + few(1) + record(131072, 1.0, 0.5, 1.0),
    "step_above_capacity": kl(2) + few(1) + record(131073, 1.0, 0.5, 1.0),
    "step_max_int": kl(1) + record(2147483647, 1.0, 0.5, 1.0),
    "steps_repeated": kl(3) + record(2, 1.0, 0.5, 1.0) + record(2, 2.0, 0.25, 3.0) + record(1, 3.0, 0.1, 1.0),
    "not_finite": kl(3) + record(1, float("nan"), 0.5, 1.0) + record(2, float("inf"), float("-inf"), 0.0)
    + record(3, 1e308, 1e-320, -0.0),
}

KL = {
    "ten_thousand": b"10000\n",
    "leading_blank_lines": b"\n\n   42   trailing words\n",
    "negative": b"-5\n",
    "zero": b"0\n",
    "plus_sign": b"+12\n",
    "empty": b"",
    "text": b"ten\n",
    "overflow": b"99999999999999999999\n",
    "int_max": b"2147483647\n",
    "above_capacity": b"131073\n",
    "real_number": b"1.5e3\n",
    "tab_separated": b"\t7\t8\n",
    "crlf": b"12\r\n",
    "comma": b"3,4\n",
}


def main():
    for sub, table in (("ckdat", CKDAT), ("kl", KL)):
        folder = os.path.join(HERE, "corpus", sub)
        os.makedirs(folder, exist_ok=True)
        for name, data in table.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
