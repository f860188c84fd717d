#!/usr/bin/env python3
"""The engine's tokens beside transformers' Whisper on the same weights.

Runs bench_whisper_parity (the engine, F32 unless VELMORA_WHISPER_KERNELS says
otherwise) and transformers (PyTorch, F32, greedy) on the same files with the
same prompt, and prints per file whether the tokens are equal, the first step
where they differ with the reference's logit margin there (top two after its
logits processors), and the encoder output's relative RMS difference.

Audio over 30 s goes through the engine's windowing on both sides: 30 s
windows of audio, the next starting at the last closing timestamp when a
window ends on an opening one, the language detected on the first window,
every window's log-mel clamped 8 below the whole recording's peak.

The engine keeps weight matrices in F16 (an F32 checkpoint is narrowed at
load), so the reference's matrices are rounded to F16 the same way unless
--exact-weights; biases, norms and position tables stay as stored.

  whisper-parity.py --engine build/release/bench/Transcription/bench_whisper_parity \\
      --model openai/whisper-tiny [--language en|auto] [--timestamps] FILE...

--model names a hub repository (fetched to the default Hugging Face cache,
HF_HUB_* from the environment) or a folder. --json writes the rows.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

import numpy as np
import soundfile
import torch
from transformers import WhisperFeatureExtractor, WhisperForConditionalGeneration

WINDOW = 480_000
HOP = 160
WINDOW_FRAMES = 3000


def model_folder(name):
    if os.path.isdir(name):
        return name
    from huggingface_hub import snapshot_download
    return snapshot_download(name, allow_patterns=["*.json", "model.safetensors"])


def read_audio(path):
    samples, rate = soundfile.read(path, dtype="float32", always_2d=True)
    if rate != 16000:
        raise SystemExit(f"{path}: {rate} Hz, need 16 kHz")
    return samples.mean(axis=1).astype(np.float32)


class Reference:
    def __init__(self, folder, exact_weights):
        self.model = WhisperForConditionalGeneration.from_pretrained(
            folder, torch_dtype=torch.float32).eval()
        self.features = WhisperFeatureExtractor.from_pretrained(folder)
        self.config = self.model.generation_config
        self.timestamp_begin = self.config.no_timestamps_token_id + 1
        if not exact_weights:
            with torch.no_grad():
                for name, parameter in self.model.named_parameters():
                    if parameter.dim() >= 2 and "embed_positions" not in name:
                        parameter.copy_(parameter.half().float())
        self.code_of = {v: k.strip("<|>") for k, v in self.config.lang_to_id.items()}

    def mel(self, window, floor=None):
        mel = self.features(window, sampling_rate=16000, return_tensors="pt").input_features
        return mel if floor is None else torch.clamp(mel, min=floor)

    def recording_floor(self, samples):
        """Long-form clamps every window 8 below the whole recording's log-mel
        peak, 2 below its highest feature; None for a recording of one window.
        A window's own floor is never above it, so clamping its features there
        gives the whole recording's."""
        if len(samples) <= WINDOW:
            return None
        whole = self.features(samples, sampling_rate=16000, return_tensors="pt",
                              padding="longest", truncation=False).input_features
        return float(whole.max()) - 2.0

    def encoder(self, mel):
        with torch.no_grad():
            return self.model.model.encoder(mel).last_hidden_state[0].numpy()

    def generate(self, mel, language, timestamps):
        with torch.no_grad():
            out = self.model.generate(
                mel, language=language, task="transcribe", return_timestamps=timestamps,
                do_sample=False, num_beams=1, output_scores=True,
                return_dict_in_generate=True, max_new_tokens=224)
        # With timestamps, the window's own generation is kept in its segments.
        if timestamps and out["segments"][0]:
            out = out["segments"][0][0]["result"]
        sequence = out["sequences"].reshape(-1).tolist()
        prompt = len(sequence) - len(out["scores"])
        sampled = sequence[prompt:]
        margins = []
        for step, scores in enumerate(out["scores"]):
            top = torch.topk(scores.reshape(-1).float(), 2).values
            margins.append(float(top[0] - top[1]))
        eot = self.config.eos_token_id
        if sampled and sampled[-1] == eot:
            sampled = sampled[:-1]
        detected = self.code_of.get(sequence[1]) if len(sequence) > 1 else None
        return sampled, margins, detected

    def is_timestamp(self, token):
        return token >= self.timestamp_begin


def kept_tokens(ref, tokens, segment_frames):
    """The tokens the engine keeps as segments of a window, and how far it moves on."""
    ts = ref.is_timestamp
    eot = ref.config.eos_token_id
    n = len(tokens)
    cuts = [i for i in range(1, n) if ts(tokens[i - 1]) and ts(tokens[i])]
    single_ending = n >= 2 and not ts(tokens[n - 2]) and ts(tokens[n - 1])
    advance = segment_frames
    slices = []
    if cuts:
        if single_ending:
            cuts.append(n)
        last = 0
        for cut in cuts:
            if cut <= last:
                continue
            slices.append((last, cut))
            last = cut
        if not single_ending:
            position = (tokens[last - 1] - ref.timestamp_begin) * 2
            if position > 0:
                advance = min(position, segment_frames)
    else:
        slices.append((0, n))
    kept = []
    for begin, end in slices:
        if any(t < eot for t in tokens[begin:end]):
            kept.extend(tokens[begin:end])
    return kept, advance


def reference_tokens(ref, samples, language, timestamps):
    content = len(samples) // HOP
    seek, tokens, margins = 0, [], []
    floor = ref.recording_floor(samples)
    while seek < content:
        window = np.zeros(WINDOW, dtype=np.float32)
        piece = samples[seek * HOP: seek * HOP + WINDOW]
        window[: len(piece)] = piece
        segment_frames = min(WINDOW_FRAMES, content - seek)
        sampled, step_margins, detected = ref.generate(ref.mel(window, floor), language, timestamps)
        if language is None:
            language = detected
        if timestamps:
            kept, advance = kept_tokens(ref, sampled, segment_frames)
        else:
            kept, advance = sampled, segment_frames
        margin_of = dict(zip(range(len(sampled)), step_margins))
        margins.extend(margin_of.get(i, float("nan")) for i in range(len(kept)))
        tokens.extend(kept)
        seek += advance
    return tokens, margins, language


def engine_runs(engine, folder, files, language, timestamps, encoder_dir):
    command = [engine, folder, "--language", language or "auto", "--encoder-out", encoder_dir]
    if timestamps:
        command.append("--timestamps")
    out = subprocess.run(command + files, check=True, capture_output=True, text=True)
    runs = {}
    for line in out.stdout.splitlines():
        run = json.loads(line)
        run["tokens"] = [t for s in run["segments"] for t in s["tokens"]]
        runs[run["file"]] = run
    return runs


def relative_rms(ours, reference):
    return float(np.sqrt(np.mean((ours - reference) ** 2)) / np.sqrt(np.mean(reference ** 2)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", required=True)
    parser.add_argument("--model", required=True)
    parser.add_argument("--language", default="auto")
    parser.add_argument("--timestamps", action="store_true")
    parser.add_argument("--exact-weights", action="store_true")
    parser.add_argument("--json")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    language = None if args.language == "auto" else args.language
    torch.set_num_threads(int(os.environ.get("PARITY_THREADS", "4")))

    folder = model_folder(args.model)
    ref = Reference(folder, args.exact_weights)
    rows = []
    with tempfile.TemporaryDirectory() as dumps:
        runs = engine_runs(args.engine, folder, args.files, language, args.timestamps, dumps)
        for path in args.files:
            name = os.path.basename(path)
            stem = os.path.splitext(name)[0]
            samples = read_audio(path)
            window = np.zeros(WINDOW, dtype=np.float32)
            window[: min(len(samples), WINDOW)] = samples[:WINDOW]
            mel = ref.mel(window, ref.recording_floor(samples))
            bins = mel.shape[1]
            ours_mel = np.fromfile(os.path.join(dumps, stem + ".mel.f32"), dtype=np.float32)
            ours_mel = ours_mel.reshape(-1, bins).T
            encoded = ref.encoder(mel)
            ours_encoded = np.fromfile(os.path.join(dumps, stem + ".encoder.f32"),
                                       dtype=np.float32).reshape(encoded.shape)
            theirs, margins, detected = reference_tokens(ref, samples, language, args.timestamps)
            ours = runs[name]["tokens"]
            first = next((i for i, (a, b) in enumerate(zip(ours, theirs)) if a != b),
                         None if len(ours) == len(theirs) else min(len(ours), len(theirs)))
            rows.append({
                "file": name,
                "seconds": round(len(samples) / 16000, 2),
                "language": args.language,
                "detected": detected,
                "ours_language": runs[name]["language"],
                "timestamps": args.timestamps,
                "tokens": len(theirs),
                "equal": ours == theirs,
                "first_difference": first,
                "margin": None if first is None or first >= len(margins) else margins[first],
                "ours_at": None if first is None or first >= len(ours) else ours[first],
                "theirs_at": None if first is None or first >= len(theirs) else theirs[first],
                "mel_rel_rms": relative_rms(ours_mel, mel[0].numpy()),
                "encoder_rel_rms": relative_rms(ours_encoded, encoded),
                "text": " ".join(s["text"].strip() for s in runs[name]["segments"]),
                "ours_tokens": ours,
                "theirs_tokens": theirs,
            })
            row = rows[-1]
            print(f"{name:28} {row['seconds']:7.2f}s lang={args.language}->{row['ours_language']}"
                  f"/{detected} ts={int(args.timestamps)} tokens={row['tokens']:4} "
                  f"equal={row['equal']!s:5} first={row['first_difference']} "
                  f"margin={row['margin']} mel={row['mel_rel_rms']:.2e} "
                  f"enc={row['encoder_rel_rms']:.2e}", flush=True)
    if args.json:
        with open(args.json, "w") as out:
            json.dump(rows, out, indent=1, ensure_ascii=False)
    return 0 if all(r["equal"] for r in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
