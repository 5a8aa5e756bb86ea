#!/usr/bin/env python3
"""The Thaana words of Debian's tesseract-ocr-div data: its LSTM word list
(a DAWG) unpacked with combine_tessdata and dawg2wordlist (package
tesseract-ocr). Kept are words of Thaana letters and marks that begin with
a letter, sorted and unique. Used by the build-time generators that ship
Dhivehi word lists; run alone it prints the words, one a line."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

TRAINEDDATA = "/usr/share/tesseract-ocr/5/tessdata/div.traineddata"
COPYRIGHT = "/usr/share/doc/tesseract-ocr-div/copyright"


def is_letter(c):
    return "\u0780" <= c <= "\u07a5" or c == "\u07b1"


def is_mark(c):
    return "\u07a6" <= c <= "\u07b0"


def keep(word):
    return bool(word) and is_letter(word[0]) and all(is_letter(c) or is_mark(c) for c in word)


def tools_found():
    return all(shutil.which(t) for t in ("combine_tessdata", "dawg2wordlist"))


def available(traineddata=TRAINEDDATA):
    return os.path.isfile(traineddata) and tools_found()


def extract(traineddata=TRAINEDDATA):
    """The kept words, sorted by code point and unique."""
    with tempfile.TemporaryDirectory() as work:
        prefix = os.path.join(work, "div.")
        subprocess.run(["combine_tessdata", "-u", traineddata, prefix], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        out = os.path.join(work, "words.txt")
        subprocess.run(["dawg2wordlist", prefix + "lstm-unicharset", prefix + "lstm-word-dawg", out],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        with open(out, encoding="utf-8") as f:
            words = {w.strip() for w in f}
    return sorted(w for w in words if keep(w))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--traineddata", default=TRAINEDDATA)
    a = ap.parse_args()
    if not available(a.traineddata):
        sys.exit("tesseract-ocr and tesseract-ocr-div are needed")
    sys.stdout.reconfigure(encoding="utf-8")
    for w in extract(a.traineddata):
        print(w)


if __name__ == "__main__":
    main()
