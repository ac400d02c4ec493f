"""The fleet emulation's figures: the server's, the agents' and the connection samples' lines
put side by side by second, and what a run shows (steady rates, amplification, the time to
recover)."""
from __future__ import annotations

import csv
from pathlib import Path
from typing import Dict, List, Optional

SERVER_FIELDS = ["arrived", "answered", "gone", "status_503", "waiting", "rate"]
AGENT_FIELDS = ["started", "succeeded", "failed", "retries", "in_flight", "skipped", "timeout",
                "connect", "busy", "other"]
CONNECTION_FIELDS = ["connections", "hosts_connected", "most_per_host", "upstream"]
COLUMNS = ["second", "time"] + SERVER_FIELDS + AGENT_FIELDS + ["sent"] + CONNECTION_FIELDS

# Back to the steady success rate: this share of it, for this many seconds in a row.
RECOVERED_SHARE = 0.9
RECOVERED_SECONDS = 5
# The first seconds of a run are the fleet's warm-up (tokens, first connections).
WARM_UP = 5


def merge(start: int, duration: int, server: List[dict], agents: Dict[str, List[dict]],
          samples: Dict[int, dict]) -> List[dict]:
    by_time = {line["time"]: line for line in server}
    rows = []
    for second in range(duration):
        time = start + second
        row = {"second": second, "time": time}
        line = by_time.get(time, {})
        for name in SERVER_FIELDS:
            row[name] = line.get(name, 0)
        for name in AGENT_FIELDS:
            row[name] = 0
        rows.append(row)
    index = {row["time"]: row for row in rows}
    for lines in agents.values():
        for line in lines:
            row = index.get(line["time"])
            if row is not None:
                for name in AGENT_FIELDS:
                    row[name] += line.get(name, 0)
    for row in rows:
        # Requests the fleet sent: first attempts and retries.
        row["sent"] = row["started"] + row["retries"]
        sample = samples.get(row["time"], {})
        for name in CONNECTION_FIELDS:
            row[name] = sample.get(name, 0)
    return rows


def mean(rows: List[dict], name: str) -> float:
    return sum(row[name] for row in rows) / len(rows) if rows else 0.0


def recovery_seconds(rows: List[dict], event_end: int, steady: float) -> Optional[int]:
    """Seconds from the event's end until the fleet's successes are back at their steady
    rate (RECOVERED_SHARE of it, RECOVERED_SECONDS in a row); None when they never are."""
    after = [row for row in rows if row["second"] >= event_end]
    for i in range(len(after) - RECOVERED_SECONDS + 1):
        window = after[i:i + RECOVERED_SECONDS]
        if all(row["succeeded"] >= RECOVERED_SHARE * steady for row in window):
            return after[i]["second"] - event_end
    return None


def figures(rows: List[dict], warm: int, event_seconds: int, has_event: bool) -> dict:
    steady = [row for row in rows if WARM_UP <= row["second"] < warm]
    event_end = warm + event_seconds
    during = [row for row in rows if warm <= row["second"] < event_end]
    after = [row for row in rows if row["second"] >= event_end]
    steady_arrivals = mean(steady, "arrived")
    steady_successes = mean(steady, "succeeded")
    steady_sent = mean(steady, "sent")
    result = {
        "event_window": [warm, event_end],
        "steady_arrivals": steady_arrivals,
        "steady_successes": steady_successes,
        "steady_sent": steady_sent,
        "steady_connections": mean(steady, "connections"),
    }
    if not has_event:
        return result
    later = during + after
    peak_arrivals = max((row["arrived"] for row in later), default=0)
    peak_after = max((row["arrived"] for row in after), default=0)
    peak_sent = max((row["sent"] for row in later), default=0)
    total_arrived = sum(row["arrived"] for row in later)
    total_sent = sum(row["sent"] for row in later)
    recovery = recovery_seconds(rows, event_end, steady_successes)
    ratio = (lambda value, base: value / base if base else 0.0)
    result.update({
        "event_successes": mean(during, "succeeded"),
        "event_arrivals": mean(during, "arrived"),
        "peak_arrivals": peak_arrivals,
        "peak_arrivals_ratio": ratio(peak_arrivals, steady_arrivals),
        "peak_arrivals_after_ratio": ratio(peak_after, steady_arrivals),
        "arrivals_ratio": ratio(total_arrived, steady_arrivals * len(later)),
        "peak_sent_ratio": ratio(peak_sent, steady_sent),
        "sent_ratio": ratio(total_sent, steady_sent * len(later)),
        "retries": sum(row["retries"] for row in later),
        "gone": sum(row["gone"] for row in later),
        "answered_after": mean(after, "answered"),
        "failed_calls": sum(row["failed"] for row in later),
        "recovery_seconds": recovery,
        "peak_connections": max((row["connections"] for row in later), default=0),
        "peak_most_per_host": max((row["most_per_host"] for row in later), default=0),
    })
    return result


def per_host_connections(rows: List[dict], hosts: int) -> dict:
    sampled = [row for row in rows if row["second"] >= WARM_UP and row["connections"]]
    if not sampled or not hosts:
        return {}
    return {"mean": mean(sampled, "connections") / hosts,
            "max_total_over_hosts": max(row["connections"] for row in sampled) / hosts,
            "most_on_one_host": max(row["most_per_host"] for row in sampled),
            "mean_upstream": mean(sampled, "upstream")}


def write_csv(path: Path, rows: List[dict]) -> None:
    with path.open("w", newline="") as file:
        writer = csv.DictWriter(file, fieldnames=COLUMNS)
        writer.writeheader()
        for row in rows:
            writer.writerow({name: row[name] for name in COLUMNS})


def summary_line(result: dict) -> str:
    shown = {"steady arrivals/s": result["steady_arrivals"],
             "steady successes/s": result["steady_successes"]}
    if "recovery_seconds" in result:
        shown.update({"successes/s during": result["event_successes"],
                      "peak arrivals ×": result["peak_arrivals_ratio"],
                      "arrivals ×": result["arrivals_ratio"],
                      "peak sent ×": result["peak_sent_ratio"],
                      "retries": result["retries"], "gone": result["gone"],
                      "recovery s": result["recovery_seconds"]})
    shown["connections/host"] = result.get("per_host_connections", {}).get("mean", 0)
    return ", ".join(f"{name} {value:.2f}" if isinstance(value, float) else f"{name} {value}"
                     for name, value in shown.items())


def markdown_table(results: List[dict]) -> str:
    """The figures of each run with an event, as docs/fleet.md shows them."""
    lines = ["| Run | steady arrivals/s | successes/s during | peak arrivals × steady | peak after × steady "
             "| peak sent × steady | retries | answers to gone callers | recovery s | "
             "peak connections/host |",
             "|---|---|---|---|---|---|---|---|---|---|"]
    for result in results:
        if "recovery_seconds" not in result:
            continue
        recovery = result["recovery_seconds"]
        shown = "not within the run" if recovery is None else str(recovery)
        lines.append(
            f"| {result['description']} | {result['steady_arrivals']:.0f} "
            f"| {result['event_successes']:.1f} | {result['peak_arrivals_ratio']:.2f} "
            f"| {result['peak_arrivals_after_ratio']:.2f} | {result['peak_sent_ratio']:.2f} "
            f"| {result['retries']} | {result['gone']} | {shown} "
            f"| {result['peak_connections'] / result['hosts']:.1f} |")
    return "\n".join(lines) + "\n"
