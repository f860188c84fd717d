"""The speech set (make-speech-set) and the word error rate the engine's reports use.

Shared by the reference runners and the tables: the normalisation and the
alignment are those of WordErrorRate (src/Transcription/WordErrorRate.cpp),
so every engine's text is scored the same way.
"""
import json
import pathlib
import unicodedata

import numpy as np
import soundfile


def load_set(folder):
    return json.loads((pathlib.Path(folder) / "set.json").read_text())


def audio(entry):
    samples, rate = soundfile.read(entry["file"], dtype="float32")
    assert rate == 16000
    return samples


def words(text):
    folded = unicodedata.normalize("NFKD", text)
    folded = "".join(c for c in folded if not unicodedata.combining(c)).casefold().lower()
    folded = folded.replace("ł", "l")
    found, current = [], []
    for c in folded + " ":
        if c == "'" or unicodedata.category(c)[0] in "LMN":
            current.append(c)
            continue
        word = "".join(current).strip("'")
        if word:
            found.append(word)
        current = []
    return found


def errors(reference, hypothesis):
    """Substitutions + deletions + insertions of hypothesis against reference, and the words."""
    r, h = words(reference), words(hypothesis)
    if not r or not h:
        return len(r) + len(h), len(r)
    table = np.zeros((len(r) + 1, len(h) + 1), dtype=np.int32)
    table[:, 0] = np.arange(len(r) + 1)
    table[0, :] = np.arange(len(h) + 1)
    for i in range(1, len(r) + 1):
        for j in range(1, len(h) + 1):
            table[i, j] = min(table[i - 1, j] + 1, table[i, j - 1] + 1,
                              table[i - 1, j - 1] + (r[i - 1] != h[j - 1]))
    return int(table[len(r), len(h)]), len(r)


def wer_percent(pairs):
    """Pooled over the set: all errors over all reference words, in percent."""
    total_errors = total_words = 0
    for reference, hypothesis in pairs:
        e, n = errors(reference, hypothesis)
        total_errors += e
        total_words += n
    return 100.0 * total_errors / max(total_words, 1)


def same_text(a, b):
    return words(a) == words(b)


def write_wav(path, samples):
    clipped = np.clip(samples, -1.0, 1.0)
    soundfile.write(str(path), (clipped * 32767.0).astype(np.int16), 16000, subtype="PCM_16")
