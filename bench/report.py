#!/usr/bin/env python3
"""Prints the benchmarks' results as one table: each benchmark's time (wall clock, and the processor
time of its thread beside it: on a loaded machine the wall clock alone misleads), its ratio to its
reference of the same run, the ratios it reports itself, and its checks (bench/targets.txt) as pass
or FAIL. A benchmark that skipped, a program that left no results, and a check of a program that ran
which no benchmark of it answered are failures too: nothing that did not run counts as a pass.

    report.py TARGETS RESULTS_DIR    (RESULTS_DIR holds <program>.json, Google Benchmark's JSON, and
                                      <program>.log, what the program printed, of every program run)

Exits with 1 when a check fails or a benchmark reported an error."""
import json
import operator
import pathlib
import re
import sys

OPS = {"<": operator.lt, "<=": operator.le, ">": operator.gt, ">=": operator.ge, "==": operator.eq}
TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
# Fields of a run that are not counters.
RUN_FIELDS = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
              "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit", "label",
              "aggregate_name", "aggregate_unit", "error_occurred", "error_message", "skipped"}


def key_of(run_name):
    """The benchmark's name and arguments without the library's suffixes."""
    parts = run_name.split("/")
    kept = [p for p in parts if ":" not in p and p not in ("real_time", "manual_time")]
    return "/".join(kept)


def load(path):
    """{name: {"time_ms": ..., counters...}} of one program; the median where it repeated."""
    data = json.loads(path.read_text())
    results = {}
    for run in data.get("benchmarks", []):
        name = key_of(run.get("run_name", run["name"]))
        aggregate = run.get("aggregate_name")
        if run.get("run_type") == "aggregate" and aggregate != "median":
            continue
        if run.get("error_occurred") or run.get("skipped"):
            results[name] = {"error": run.get("error_message", "skipped")}
            continue
        if name in results and "aggregated" in results[name] and aggregate is None:
            continue  # the median already stands for the repetitions
        entry = {k: v for k, v in run.items() if k not in RUN_FIELDS and isinstance(v, (int, float))}
        entry["time_ms"] = run["real_time"] * TO_MS.get(run.get("time_unit", "ns"), 1e-6)
        entry["cpu_ms"] = run["cpu_time"] * TO_MS.get(run.get("time_unit", "ns"), 1e-6)
        if aggregate:
            entry["aggregated"] = True
        results[name] = entry
    return results


def parse_targets(path):
    checks, references = [], []
    for line in path.read_text().splitlines():
        fields = line.split()
        if not fields or fields[0].startswith("#"):
            continue
        if fields[0] == "check" and len(fields) == 6:
            checks.append((fields[1], re.compile(fields[2]), fields[3], fields[4], float(fields[5])))
        elif fields[0] == "reference" and len(fields) == 4:
            references.append((fields[1], re.compile(fields[2]), fields[3]))
        else:
            raise SystemExit(f"report: cannot read this line of {path}: {line}")
    return checks, references


def last_line(path):
    """The last line a program printed (why it left no results), or an empty text."""
    try:
        lines = [line.strip() for line in path.read_text(errors="replace").splitlines() if line.strip()]
    except OSError:
        return ""
    return lines[-1] if lines else ""


def main():
    checks, references = parse_targets(pathlib.Path(sys.argv[1]))
    failed = False
    rows = []
    folder = pathlib.Path(sys.argv[2])
    programs = sorted({p.stem for p in folder.glob("*.json")} | {p.stem for p in folder.glob("*.log")})
    for program in programs:
        path = folder / f"{program}.json"
        if not path.exists():
            why = last_line(folder / f"{program}.log")
            rows.append((program, "(no results)", "", "", "", "", f"FAIL no results{': ' + why if why else ''}"))
            failed = True
            continue
        try:
            results = load(path)
        except (ValueError, KeyError) as error:
            rows.append((program, "(no results)", "", "", "", "", f"FAIL unreadable: {error}"))
            failed = True
            continue
        # A check that no benchmark of the program answered (it did not run, or was renamed).
        for check_program, pattern, measure, op, limit in checks:
            if check_program == program and not any(pattern.fullmatch(name) for name in results):
                rows.append((program, pattern.pattern, "", "", "", "", f"FAIL not run: {measure} {op} {limit:g}"))
                failed = True
        for name, entry in results.items():
            if "error" in entry:
                rows.append((program, name, "", "", "", "", f"FAIL {entry['error']}"))
                failed = True
                continue
            time = f"{entry['time_ms']:.3f}"
            cpu = f"{entry['cpu_ms']:.3f}"
            ratio = ""
            for ref_program, pattern, ref_name in references:
                if ref_program != program or not pattern.fullmatch(name):
                    continue
                args = name[len(name.split("/")[0]):]
                reference = results.get(ref_name.replace("{args}", args))
                if reference and "time_ms" in reference and reference["time_ms"] > 0:
                    ratio = f"{entry['time_ms'] / reference['time_ms']:.2f}x {ref_name.replace('{args}', args)}"
            own = ", ".join(f"{k}={v:.3g}" for k, v in sorted(entry.items()) if "ratio" in k)
            verdicts = []
            for check_program, pattern, measure, op, limit in checks:
                if check_program != program or not pattern.fullmatch(name):
                    continue
                value = entry.get(measure)
                if value is None:
                    verdicts.append(f"FAIL {measure} missing")
                    failed = True
                    continue
                ok = OPS[op](value, limit)
                failed |= not ok
                verdicts.append(f"{'pass' if ok else 'FAIL'} {measure}={value:.4g} {op} {limit:g}")
            rows.append((program, name, time, cpu, ratio, own, "; ".join(verdicts)))
    headers = ("program", "benchmark", "ms", "cpu ms", "ratio to reference", "own ratios", "checks")
    widths = [max(len(str(r[i])) for r in rows + [headers]) for i in range(len(headers) - 1)]
    for row in [headers] + rows:
        print("  ".join(str(c).ljust(w) for c, w in zip(row, widths)) + "  " + row[-1])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
